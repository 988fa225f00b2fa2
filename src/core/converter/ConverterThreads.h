// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/documents/PageCount.h"

#include <QString>

#include <optional>

// How many threads each converter gets. pdf2djvu renders the pages of one document in
// parallel when started with "-j N"; a run spreads the machine's processors over the
// converters that run at the same time.

// The threads for a converter that starts now: the processors shared out over the
// converters that will then run at once, min(jobs, unfinished), at least one each. With as
// many jobs as processors every converter of a long batch gets one thread; one file at a
// time gets every processor; a batch of fewer files than jobs shares them out.
// unfinished: the run's files that have not ended, counting the one that starts now.
int threadsForConverter(int processors, int jobs, int unfinished);

// The same, knowing the pages of the converter that starts now and `otherPages`, the pages
// still to do beside it: those of the files still waiting to start and those the running
// converters have left. A converter whose pages are more than the other pages shared over
// the converters that run beside it would end last and alone: it gets every processor,
// even while smaller files run beside it (a converter's threads are fixed when it starts,
// so the tail cannot be sped up later). Unknown pages, its own or any other file's, leave
// the rule above alone.
int threadsForConverter(int processors, int jobs, int unfinished, PageCount pages,
                        std::optional<qint64> otherPages);

// Pages lighter than this on average (the PDF's bytes over its pages) are text and line
// art; heavier ones carry pictures, such as scans.
inline constexpr qint64 kLightPageBytes = 100 * 1024;

// True when a PDF of `pages` pages and `sourceBytes` bytes has light pages; false when
// either is unknown.
bool hasLightPages(PageCount pages, std::optional<qint64> sourceBytes);

// The size of the PDF at `path`, when it is a file.
std::optional<qint64> pdfBytes(const QString& path);

// What a run knows about threads before its first converter starts.
struct ThreadPlan {
    bool converterTakesThreads = false;  // the converter's help offers -j/--jobs
    int processors = 1;
    int fixedThreads = 0;  // threads per converter chosen by the user; 0 = by the rule above
    // With large memory pages (platform/ProcessControl.h) a page of text costs pdf2djvu so
    // little that its threads cost more than they give: a 400-page book took 76 s with one
    // thread and 91 s with two on an idle 2-core machine, a 20-page one 3.5 s and 4.0 s
    // (a scan of 12 pages: 5.3 s and 3.9 s). When set, a file of light pages gets one
    // thread whatever the rule above says; the user's fixed count still wins.
    bool lightPagesTakeOneThread = false;

    // The thread count to hand to a converter that starts now, or 0 when it gets no option.
    // sourceBytes: the size of its PDF, which with `pages` tells light pages from heavy.
    int threadsFor(int jobs, int unfinished, PageCount pages = std::nullopt,
                   std::optional<qint64> otherPages = std::nullopt,
                   std::optional<qint64> sourceBytes = std::nullopt) const;
    // The threads of a converter about to start, decided earlier as `threads` while its
    // pages were unknown, now that they are known: one for light pages (see
    // lightPagesTakeOneThread), else unchanged.
    int threadsOnceCounted(int threads, PageCount pages, std::optional<qint64> sourceBytes) const;
    // The processors a converter that starts now would be given by the rule above (or the
    // user's fixed count), whether the converter takes threads or not and whatever its pages
    // weigh: the page ranges its document may be converted as, side by side.
    int processorsFor(int jobs, int unfinished, PageCount pages = std::nullopt,
                      std::optional<qint64> otherPages = std::nullopt) const;

private:
    bool takesOneThread(PageCount pages, std::optional<qint64> sourceBytes) const;
};
