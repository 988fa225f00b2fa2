// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RunSummary.h"

#include "cli/RunFigures.h"

#include <algorithm>

namespace {

// Not-started files named one by one in the summary of a stopped run.
constexpr int kListedNotStarted = 10;

// The singular only for exactly 1: "1 file", "0 files", "2 files".
QString filesText(int count) {
    return QString::number(count) +
           (count == 1 ? QStringLiteral(" file") : QStringLiteral(" files"));
}

// Example: 3 of 10 converted, 2 failed of which 1 was stopped, 6 not started gives "Stopped after
// 0:12: 3 of 10 files converted, 1 stopped while converting, 1 failed, 6 not started."
QString stoppedHeadline(const SummaryFacts& tally) {
    QStringList parts = {
        QStringLiteral("%1 of %2 converted").arg(tally.converted).arg(filesText(tally.files))};
    if (tally.skipped > 0) {
        parts << QStringLiteral("%1 skipped as up to date").arg(tally.skipped);
    }
    parts << QStringLiteral("%1 stopped while converting").arg(tally.stoppedFiles);
    // The failed list includes the files stopped while converting, so only the rest are counted as
    // failed.
    if (tally.failed.size() > tally.stoppedFiles) {
        parts << QStringLiteral("%1 failed").arg(tally.failed.size() - tally.stoppedFiles);
    }
    parts << QStringLiteral("%1 not started").arg(tally.notStarted.size());
    return QStringLiteral("Stopped after %1: ").arg(durationText(tally.elapsedMs)) +
           parts.join(QStringLiteral(", ")) + QStringLiteral(".\n");
}

QString headline(const SummaryFacts& tally, qint64 sourceBytes, qint64 resultBytes) {
    if (tally.stopped) {
        return stoppedHeadline(tally);
    }
    // A run with nothing skipped, failed or left out gets the single line of convertedSummary.
    if (tally.skipped == 0 && tally.failed.isEmpty() && tally.leftOut.isEmpty()) {
        return convertedSummary(tally.converted, tally.files, tally.elapsedMs, sourceBytes,
                                resultBytes) +
               u'\n';
    }
    // Otherwise the skipped and failed counts are both given, even when one is 0.
    QString text = QStringLiteral("Converted %1 of %2 in %3 (%4 skipped as up to date, %5 failed)")
                       .arg(QString::number(tally.converted), filesText(tally.files),
                            durationText(tally.elapsedMs), QString::number(tally.skipped),
                            QString::number(tally.failed.size()));
    if (!tally.leftOut.isEmpty()) {
        text += QStringLiteral("; %1 left out by the scan").arg(tally.leftOut.size());
    }
    text += QStringLiteral(".\n");
    // The sizes line appears only when some file was converted.
    if (!tally.convertedSizes.isEmpty()) {
        text += QStringLiteral("The converted files: ") + sizeChangeText(sourceBytes, resultBytes) +
                QStringLiteral(".\n");
    }
    return text;
}

// "Heading:" and the lines below it, indented; nothing without lines.
QString listed(const QString& heading, const QStringList& lines) {
    // An empty list gives nothing, heading included, so a section with no lines is not printed at
    // all.
    if (lines.isEmpty()) {
        return QString();
    }
    return heading + QStringLiteral(":\n  ") + lines.join(QStringLiteral("\n  ")) + u'\n';
}

}  // namespace

QString runSummary(const SummaryFacts& tally) {
    // The totals come from converted files only, and the same sums feed the headline and its
    // share.
    qint64 sourceBytes = 0;
    qint64 resultBytes = 0;
    for (const SummaryFacts::Sizes& sizes : tally.convertedSizes) {
        sourceBytes += sizes.sourceBytes;
        resultBytes += sizes.resultBytes;
    }
    QString text = headline(tally, sourceBytes, resultBytes);
    // After the headline, each converted file that came out larger than its source gets a line of
    // its own.
    for (const SummaryFacts::Sizes& sizes : tally.convertedSizes) {
        if (const QString line =
                largerThanSourceLine(sizes.name, sizes.sourceBytes, sizes.resultBytes);
            !line.isEmpty()) {
            text += line + u'\n';
        }
    }
    if (tally.textRecognised) {
        // Only the recognised pages get a singular form; the count of pages with text is given as
        // a bare number.
        text += QStringLiteral("Text recognised on %1; %2 had text already.\n")
                    .arg(tally.recognisedPages == 1
                             ? QStringLiteral("1 page")
                             : QStringLiteral("%1 pages").arg(tally.recognisedPages))
                    .arg(tally.pagesWithText);
        text += listed(QStringLiteral("Pages left without text"), tally.pagesLeftWithoutText);
    }
    text += listed(QStringLiteral("Not converted"), tally.failed);
    text += listed(QStringLiteral("Left out by the scan"), tally.leftOut);
    // Only the first 10 names are listed: 13 not started gives 10 names and "... and 3 more".
    QStringList notStarted = tally.notStarted.mid(0, kListedNotStarted);
    if (tally.notStarted.size() > kListedNotStarted) {
        notStarted
            << QStringLiteral("... and %1 more").arg(tally.notStarted.size() - kListedNotStarted);
    }
    text += listed(QStringLiteral("Not started"), notStarted);
    return text;
}
