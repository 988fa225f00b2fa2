// SPDX-License-Identifier: GPL-3.0-or-later
// The summary's words for each outcome, for a run to its end and a stopped one.

#include "cli/RunSummary.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

// Skipped and failed counts go in parentheses after the converted count, and left-out entries
// follow. The sizes are summed over the converted files: 2000 bytes become 1000, 50 %. The
// failures and left-out entries are each listed under their own heading.
TEST(RunSummary, EachOutcomeHasOneWord) {
    SummaryFacts mixed;
    mixed.files = 4;
    mixed.converted = 2;
    mixed.skipped = 1;
    mixed.failed = {"b.pdf: broken"};
    mixed.leftOut = {"left out file c.pdf: not a regular file"};
    mixed.elapsedMs = 65000;
    mixed.convertedSizes = {{"a.pdf", 1000, 500}, {"d.pdf", 1000, 500}};
    EXPECT_EQ(runSummary(mixed),
              QStringLiteral("Converted 2 of 4 files in 1:05 (1 skipped as up to date, 1 failed); "
                             "1 left out by the scan.\n"
                             "The converted files: 2.0 kB \u2192 1.0 kB, 50 %.\n"
                             "Not converted:\n  b.pdf: broken\n"
                             "Left out by the scan:\n  left out file c.pdf: not a regular file\n"));

    // A stopped run opens with "Stopped after" and its counts. Of the twelve files not started,
    // the names run up to n9, the tenth, and "... and 2 more" closes the list. With no elapsed
    // time set, it reads 0:00.
    SummaryFacts stopped;
    stopped.files = 14;
    stopped.skipped = 1;
    stopped.failed = {"a.pdf: stopped"};
    stopped.stoppedFiles = 1;
    stopped.stopped = true;
    for (int i = 0; i < 12; ++i) {
        stopped.notStarted << QStringLiteral("n%1.pdf").arg(i);
    }
    const QString text = runSummary(stopped);
    EXPECT_TRUE(text.startsWith(
        QStringLiteral("Stopped after 0:00: 0 of 14 files converted, 1 skipped as up to date, "
                       "1 stopped while converting, 12 not started.\n")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("  n9.pdf\n  ... and 2 more\n")))
        << text.toStdString();
}

// The recognition line follows the size line. With one page, "page" is singular. Pages left
// without text add a heading with one line each.
TEST(RunSummary, TextRecognitionCountsPagesAndNamesThoseLeftWithoutText) {
    SummaryFacts facts;
    facts.files = 2;
    facts.converted = 2;
    facts.convertedSizes = {{"a.pdf", 1000, 500}, {"b.pdf", 1000, 500}};
    facts.textRecognised = true;
    facts.recognisedPages = 12;
    facts.pagesWithText = 3;
    EXPECT_EQ(runSummary(facts),
              QStringLiteral("Converted 2 of 2 files in 0:00 (2.0 kB \u2192 1.0 kB, 50 %).\n"
                             "Text recognised on 12 pages; 3 had text already.\n"));
    facts.recognisedPages = 1;
    facts.pagesLeftWithoutText = {"b.pdf: page 4 (page 4: tesseract crashed)"};
    EXPECT_TRUE(runSummary(facts).endsWith(
        QStringLiteral("Text recognised on 1 page; 3 had text already.\n"
                       "Pages left without text:\n  b.pdf: page 4 (page 4: tesseract crashed)\n")))
        << runSummary(facts).toStdString();
}
