// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/split/PageRanges.h"

#include <algorithm>

QList<PageRange> pageRanges(int pages, int parts) {
    QList<PageRange> ranges;
    if (pages <= 0) {
        return ranges;
    }
    const qint64 count = std::clamp(parts, 1, pages);
    for (qint64 k = 0; k < count; ++k) {
        // In 64 bits: k * pages overflows an int for documents of more than 46,340 pages.
        ranges.append(PageRange{int(k * pages / count + 1), int((k + 1) * pages / count)});
    }
    return ranges;
}
