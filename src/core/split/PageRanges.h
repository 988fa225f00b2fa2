// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>

// A run of pages of a document, numbered from 1, both ends included.
struct PageRange {
    int first = 1;
    int last = 0;

    int count() const { return last >= first ? last - first + 1 : 0; }
    bool operator==(const PageRange& other) const {
        return first == other.first && last == other.last;
    }
};

// The `pages` pages of a document in `parts` contiguous ranges, in order, covering every page
// once, their lengths as equal as can be (the shorter ones first). Fewer parts when there
// are fewer pages than parts (one page each); one part when `parts` is less than 1; none
// when there are no pages.
QList<PageRange> pageRanges(int pages, int parts);
