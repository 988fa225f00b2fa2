// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RunFigures.h"

#include <gtest/gtest.h>

#include "support/QtPrinters.h"

// Numbers get a comma every three digits, also behind a minus sign. Sizes step by 1000 with one
// decimal from kB up. 999960 bytes would show as 1000.0 kB, so it moves up to the next unit and
// reads "1.0 MB".
TEST(RunFigures, NumbersAndSizes) {
    const std::vector<std::pair<qint64, QString>> numbers = {
        {0, "0"},        {999, "999"},           {1234, "1,234"},
        {2980, "2,980"}, {1234567, "1,234,567"}, {-4500, "-4,500"}};
    for (const auto& [value, text] : numbers) {
        EXPECT_EQ(groupedNumber(value), text) << value;
    }
    const std::vector<std::pair<qint64, QString>> sizes = {
        {0, "0 bytes"},      {1, "1 byte"},         {999, "999 bytes"},
        {1000, "1.0 kB"},    {12345, "12.3 kB"},    {999960, "1.0 MB"},  // not "1000.0 kB"
        {1100000, "1.1 MB"}, {41200000, "41.2 MB"}, {1500000000, "1.5 GB"},
    };
    for (const auto& [bytes, text] : sizes) {
        EXPECT_EQ(byteSizeText(bytes), text) << bytes;
    }
}

// The time left is pages left divided by the pages done per elapsed second. With no page done or
// no time passed there is no rate, so that part is left out.
TEST(RunFigures, ProgressLineByPages) {
    struct Case {
        const char* name;
        int filesDone, filesTotal;
        qint64 pagesDone, pagesTotal;
        double elapsed;
        QString current;
        int width;
        QString line;
    };
    // For "hours left", 10 pages in 60 s is 6 s a page, and 2405 pages left take 14430 s, shown as
    // "4:00:30". At width 50 the cut name fills the line to exactly 50 characters. At 26 only the
    // counts fit, and the time goes with the name.
    const std::vector<Case> cases = {
        // 1,234 pages in 133 s: 1,746 pages left at 9.28 pages a second, 188 s.
        {"the example", 3, 7, 1234, 2980, 133, "R-exts.pdf", 80,
         "[3/7] 1,234 of 2,980 pages \u00b7 3:08 left \u00b7 R-exts.pdf"},
        {"no page done yet: no time left", 0, 7, 0, 2980, 5, "a.pdf", 80,
         "[0/7] 0 of 2,980 pages \u00b7 a.pdf"},
        {"no time passed", 0, 1, 3, 10, 0, "a.pdf", 80, "[0/1] 3 of 10 pages \u00b7 a.pdf"},
        {"every page done", 7, 7, 2980, 2980, 600, "", 80,
         "[7/7] 2,980 of 2,980 pages \u00b7 0:00 left"},
        {"hours left", 1, 2, 10, 2415, 60, "long.pdf", 80,
         "[1/2] 10 of 2,415 pages \u00b7 4:00:30 left \u00b7 long.pdf"},
        {"long name cut from its start", 3, 7, 1234, 2980, 133, "a-very-long-manual-name.pdf", 50,
         "[3/7] 1,234 of 2,980 pages \u00b7 3:08 left \u00b7 ...me.pdf"},
        {"no room for the name", 3, 7, 1234, 2980, 133, "R-exts.pdf", 26,
         "[3/7] 1,234 of 2,980 pages"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pageProgressLine(c.filesDone, c.filesTotal, c.pagesDone, c.pagesTotal, c.elapsed,
                                   c.current, c.width),
                  c.line)
            << c.name;
    }
}

// With text recognition, the pages recognised follow the pages converted, and the time left
// adds both kinds of pages left, each at its own pace.
TEST(RunFigures, ProgressLineWithRecognisedPages) {
    // Each PageWork holds pages done, pages in all and the seconds spent on them. In the second
    // case, 20 pages were converted in 14 s and 4 were recognised in 24 s.
    struct Case {
        const char* name;
        int filesDone, filesTotal;
        PageWork converted, recognised;
        QString current;
        int width;
        QString line;
    };
    // A kind with pages to do but none done has no pace, so no time is shown, even while
    // conversion has one. A recognition total of 0 adds nothing: 10 pages left at 1 s gives
    // "0:10". At width 67 the cut name ends the line exactly.
    const std::vector<Case> cases = {
        {"converting, no page recognised yet: no time left",
         0,
         1,
         {8, 20, 6},
         {0, 20, 0},
         "scan.pdf",
         80,
         "[0/1] 8 of 20 pages · 0 of 20 recognised · scan.pdf"},
        // Converted in 14 s; 4 pages recognised in 24 s: 14 left at 6 s each.
        {"recognising",
         0,
         1,
         {20, 20, 14},
         {4, 18, 24},
         "scan.pdf",
         80,
         "[0/1] 20 of 20 pages · 4 of 18 recognised · 1:24 left · scan.pdf"},
        // 40 pages left at 1 s, 30 pages left at 4 s.
        {"both kinds left",
         1,
         3,
         {20, 60, 20},
         {10, 40, 40},
         "b.pdf",
         80,
         "[1/3] 20 of 60 pages · 10 of 40 recognised · 2:40 left · b.pdf"},
        {"no page to recognise at all",
         1,
         2,
         {10, 20, 10},
         {0, 0, 0},
         "",
         80,
         "[1/2] 10 of 20 pages · 0 of 0 recognised · 0:10 left"},
        {"every page done",
         2,
         2,
         {1234, 1234, 50},
         {1200, 1200, 900},
         "",
         80,
         "[2/2] 1,234 of 1,234 pages · 1,200 of 1,200 recognised · 0:00 left"},
        {"long name cut from its start",
         0,
         1,
         {20, 20, 14},
         {4, 18, 24},
         "a-long-scan.pdf",
         67,
         "[0/1] 20 of 20 pages · 4 of 18 recognised · 1:24 left · ...scan.pdf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pageProgressLine(c.filesDone, c.filesTotal, c.converted, c.recognised, c.current,
                                   c.width),
                  c.line)
            << c.name;
    }
    // There is no figure until a converted page gives a pace. When every page is converted and
    // none is to be recognised, nothing is left.
    EXPECT_FALSE(secondsLeft(PageWork{0, 20, 3}, PageWork{0, 0, 0}).has_value());
    EXPECT_EQ(secondsLeft(PageWork{20, 20, 14}, PageWork{0, 0, 0}), 0);
}

// The percentage is the output size over the source size: 9.8 of 41.2 MB is 23.8, shown as 24;
// 6555 of 2582 bytes is 253.9, shown as 254. "file" is singular for a total of one, and with no
// source bytes the percentage is left out.
TEST(RunFigures, SizeSummaryAndGrownFiles) {
    EXPECT_EQ(convertedSummary(7, 7, 192000, 41200000, 9800000),
              "Converted 7 of 7 files in 3:12 (41.2 MB \u2192 9.8 MB, 24 %).");
    EXPECT_EQ(convertedSummary(1, 1, 4000, 2582, 6555),
              "Converted 1 of 1 file in 0:04 (2.6 kB \u2192 6.6 kB, 254 %).");
    EXPECT_EQ(convertedSummary(0, 3, 1000, 0, 0),
              "Converted 0 of 3 files in 0:01 (0 bytes \u2192 0 bytes).");

    // A line comes only when the output is strictly larger than its source; equal or smaller sizes
    // give an empty string.
    EXPECT_EQ(largerThanSourceLine("scan-04.pdf", 1100000, 1600000),
              "larger than its PDF: scan-04.pdf (1.1 MB \u2192 1.6 MB)");
    EXPECT_EQ(largerThanSourceLine("same.pdf", 1000, 1000), QString());
    EXPECT_EQ(largerThanSourceLine("smaller.pdf", 1000, 10), QString());
    // A name is never read as a pattern.
    EXPECT_EQ(largerThanSourceLine("%1 %2.pdf", 1, 2),
              "larger than its PDF: %1 %2.pdf (1 byte \u2192 2 bytes)");
}
