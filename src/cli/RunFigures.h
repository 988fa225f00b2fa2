// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// Texts of a command-line run's figures: its time, its progress by files and by pages and what it
// saved. Each is a pure function of its arguments (no locale, no clock): numbers are grouped with
// commas and sizes are decimal (1 MB = 1,000,000 bytes) whatever the system's settings.

// "0:07", "12:05", "1:02:03" for a duration in milliseconds (whole seconds, rounded down).
QString durationText(qint64 ms);

// The time still needed when `ended` of `total` files took `elapsedMs`; nothing before the
// first file has ended.
std::optional<qint64> remainingEstimate(qint64 elapsedMs, int ended, int total);

// The one updating status line: "[3/45] 0:12 elapsed, about 0:30 left: name.pdf", cut to
// `width` characters (the file name is shortened first, from the left).
QString statusLine(int ended, int total, qint64 elapsedMs, const QString& currentName, int width);

// "2,980" for 2980.
QString groupedNumber(qint64 value);

// "512 bytes", "12.3 kB", "41.2 MB", "1.5 GB".
QString byteSizeText(qint64 bytes);

// The time still needed for the pages left at the pace so far, in seconds; nothing before
// the first page is done or when no pages are known.
std::optional<qint64> secondsLeft(qint64 pagesDone, qint64 pagesTotal, double elapsedSeconds);

// The progress line by pages: "[3/7] 1,234 of 2,980 pages · 2:41 left · R-exts.pdf". The
// time left is left out until it can be told, the name when there is none; the line is cut
// to `width` characters by shortening the name from its start.
QString pageProgressLine(int filesDone, int filesTotal, qint64 pagesDone, qint64 pagesTotal,
                         double elapsedSeconds, const QString& currentName, int width = 80);

// Pages of one kind of work (converted, or recognised) done of those to do, and the seconds
// spent on that kind so far.
struct PageWork {
    qint64 done = 0;
    qint64 total = 0;
    double seconds = 0;
};

// The time still needed for both kinds of pages, each at its own pace so far, in seconds;
// nothing while a kind has pages left but no pace yet (none of its pages done).
std::optional<qint64> secondsLeft(const PageWork& converted, const PageWork& recognised);

// The progress line of a run with text recognition: "[0/1] 20 of 20 pages · 7 of 18
// recognised · 1:10 left · scan.pdf", the line above with the pages recognised of those to
// recognise put after the pages converted, and the time left from both (see secondsLeft).
QString pageProgressLine(int filesDone, int filesTotal, const PageWork& converted,
                         const PageWork& recognised, const QString& currentName, int width = 80);

// "41.2 MB → 9.8 MB, 24 %": the sources' total, the results' total and what the results
// weigh against the sources. Without a source size the share is left out.
QString sizeChangeText(qint64 sourceBytes, qint64 resultBytes);

// "Converted 7 of 7 files in 3:12 (41.2 MB → 9.8 MB, 24 %)."
QString convertedSummary(int converted, int files, qint64 elapsedMs, qint64 sourceBytes,
                         qint64 resultBytes);

// "larger than its PDF: scan-04.pdf (1.1 MB → 1.6 MB)", for a result larger than its source;
// empty for any other.
QString largerThanSourceLine(const QString& name, qint64 sourceBytes, qint64 resultBytes);
