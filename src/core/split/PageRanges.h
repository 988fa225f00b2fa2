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

// The fewest pages of a range when a document is split where processors would idle. Measured
// by hand on books of text with large pages on 2 processors (two one-thread converters side
// by side and djvm's join, against one converter over the whole book): ranges of 2 pages
// took 0.77 to 0.88 of its time, of 4 pages 0.68, of 8 pages 0.66, of 16 pages 0.65. The
// program's join does more than djvm alone (the titles, its check), so a range gets at least
// 4 pages.
inline constexpr int kPagesPerPart = 4;
// How long a file that would be split waits for its page count before it starts whole. A
// count takes a fraction of a second in a fresh reading child; a longer one leaves the file
// to be converted whole, so that a start never waits long.
inline constexpr int kSplitCountWaitMs = 2000;

// The `pages` pages of a document in `parts` contiguous ranges, in order, covering every page
// once, their lengths as equal as can be (the shorter ones first). Fewer parts when there
// are fewer pages than parts (one page each); one part when `parts` is less than 1; none
// when there are no pages. `firstPageCost`: what converting a page of the first range costs
// against a page of the others (see firstRangePageCost in converter/pdf2djvu/PartOptions.h);
// above 1, the first range gets that many times fewer pages, so that all ranges end together.
QList<PageRange> pageRanges(int pages, int parts, double firstPageCost = 1.0);
