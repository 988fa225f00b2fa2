// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/converter/ConverterThreads.h"

#include <QFileInfo>

#include <algorithm>

// Shares the processors among the converters that run together: the fewer of jobs and unfinished
// documents, but at least 1. For 8 processors, 3 jobs and 2 unfinished, each gets 4; 2 processors
// among 3 give 0, raised to 1.
int threadsForConverter(int processors, int jobs, int unfinished) {
    const int together = std::max(1, std::min(jobs, unfinished));
    return std::max(1, processors / together);
}

int threadsForConverter(int processors, int jobs, int unfinished, PageCount pages,
                        std::optional<qint64> otherPages) {
    const int beside = std::max(1, std::min(jobs, unfinished)) - 1;
    // A document with more pages than all the others beside it share gets every processor. With 2
    // beside, 100 pages against 150 others gives 200 > 150.
    if (pages && otherPages && beside > 0 && qint64{*pages} * beside > *otherPages) {
        return std::max(1, processors);
    }
    return threadsForConverter(processors, jobs, unfinished);
}

int ThreadPlan::threadsFor(int jobs, int unfinished, PageCount pages,
                           std::optional<qint64> otherPages,
                           std::optional<qint64> sourceBytes) const {
    if (!converterTakesThreads) {
        // 0 leaves the thread option out entirely.
        return 0;
    }
    if (fixedThreads > 0) {
        return fixedThreads;
    }
    if (takesOneThread(pages, sourceBytes)) {
        return 1;
    }
    return threadsForConverter(processors, jobs, unfinished, pages, otherPages);
}

int ThreadPlan::threadsOnceCounted(int threads, PageCount pages,
                                   std::optional<qint64> sourceBytes) const {
    // Once pages and size are known, light pages drop a planned thread count to 1, unless the user
    // fixed it.
    if (threads > 1 && fixedThreads == 0 && takesOneThread(pages, sourceBytes)) {
        return 1;
    }
    return threads;
}

bool ThreadPlan::takesOneThread(PageCount pages, std::optional<qint64> sourceBytes) const {
    return lightPagesTakeOneThread && hasLightPages(pages, sourceBytes);
}

bool hasLightPages(PageCount pages, std::optional<qint64> sourceBytes) {
    // Light when the source has fewer than kLightPageBytes per page. An unknown or zero page
    // count, or an unknown size, is never light.
    return pages && *pages > 0 && sourceBytes && *sourceBytes < kLightPageBytes * *pages;
}

std::optional<qint64> pdfBytes(const QString& path) {
    const QFileInfo file(path);
    // Nothing for a missing path or a folder.
    return file.isFile() ? std::optional<qint64>(file.size()) : std::nullopt;
}

int ThreadPlan::processorsFor(int jobs, int unfinished, PageCount pages,
                              std::optional<qint64> otherPages) const {
    // Like threadsFor(), but without the thread-option or light-page checks.
    if (fixedThreads > 0) {
        return fixedThreads;
    }
    return threadsForConverter(processors, jobs, unfinished, pages, otherPages);
}
