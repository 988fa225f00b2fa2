// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/split/PageRanges.h"

#include <algorithm>
#include <cmath>

QList<PageRange> pageRanges(int pages, int parts, double firstPageCost) {
    QList<PageRange> ranges;
    if (pages <= 0) {
        return ranges;
    }
    const qint64 count = std::clamp(parts, 1, pages);
    if (count >= 2 && firstPageCost > 1.0) {
        // first * cost = (pages - first) / (count - 1): every range takes as long.
        const double share = pages / (1.0 + firstPageCost * double(count - 1));
        const int first = std::clamp(int(std::lround(share)), 1, pages - int(count - 1));
        ranges.append(PageRange{1, first});
        for (const PageRange& rest : pageRanges(pages - first, int(count - 1))) {
            ranges.append(PageRange{rest.first + first, rest.last + first});
        }
        return ranges;
    }
    for (qint64 k = 0; k < count; ++k) {
        // In 64 bits: k * pages overflows an int for documents of more than 46,340 pages.
        ranges.append(PageRange{int(k * pages / count + 1), int((k + 1) * pages / count)});
    }
    return ranges;
}
