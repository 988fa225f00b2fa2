// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ConsoleProgress.h"
#include "cli/RunFigures.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

// Durations in milliseconds read as m:ss, or as h:mm:ss from an hour on. Parts of a second are
// dropped, so 999 reads 0:00, and a negative span also reads 0:00. For example, 3723000 ms is 3723
// s, which is 1 h 2 min 3 s, shown as "1:02:03".
TEST(ConsoleProgress, DurationsReadAsClockTimes) {
    const QList<std::pair<qint64, const char*>> cases = {
        {0, "0:00"},        {999, "0:00"},        {7000, "0:07"},  {65000, "1:05"},
        {3599999, "59:59"}, {3723000, "1:02:03"}, {-5000, "0:00"},
    };
    for (const auto& [ms, text] : cases) {
        EXPECT_EQ(durationText(ms), QString::fromLatin1(text)) << ms;
    }
}

// The estimate is the time per finished item times the items left, and there is none until one
// item is done. 5000 ms for 1 of 10 gives 5000 × 9 = 45000; 8000 ms for 4 of 5 gives 2000 × 1 =
// 2000.
TEST(ConsoleProgress, RemainingTimeFollowsTheRateSoFar) {
    EXPECT_FALSE(remainingEstimate(5000, 0, 10).has_value());
    EXPECT_EQ(remainingEstimate(5000, 1, 10), 45000);
    EXPECT_EQ(remainingEstimate(8000, 4, 5), 2000);
    EXPECT_EQ(remainingEstimate(8000, 5, 5), 0);
}

// 3 of 45 files in 12 s is 4 s each, and 42 left × 4 s gives 168 s, "2:48". With no file done, the
// "left" part is missing. A line too wide for the width is cut to exactly that width, shortening
// the name from its start behind "...".
TEST(ConsoleProgress, StatusLineFitsTheWidthShorteningTheNameFirst) {
    EXPECT_EQ(statusLine(0, 45, 3000, QStringLiteral("a.pdf"), 80),
              QStringLiteral("[0/45] 0:03 elapsed: a.pdf"));
    EXPECT_EQ(statusLine(3, 45, 12000, QStringLiteral("report.pdf"), 80),
              QStringLiteral("[3/45] 0:12 elapsed, about 2:48 left: report.pdf"));

    const QString name = QStringLiteral("a rather long document name.pdf");
    const QString cut = statusLine(3, 45, 12000, name, 50);
    EXPECT_EQ(cut.size(), 50);
    EXPECT_TRUE(cut.endsWith(QStringLiteral("... name.pdf"))) << cut.toStdString();
    EXPECT_EQ(statusLine(3, 45, 12000, name, 20).size(), 20);
}

// In these cases the line is redrawn only on a terminal whose TERM is neither empty nor "dumb".
TEST(ConsoleProgress, TheStatusLineNeedsATerminalThatTakesControlCodes) {
    const QList<std::tuple<bool, const char*, bool>> cases = {
        {true, "xterm-256color", true}, {true, "linux", true},
        {true, "dumb", false},          {true, "", false},
        {false, "xterm", false},
    };
    for (const auto& [terminal, term, redraws] : cases) {
        EXPECT_EQ(redrawsStatusLine(terminal, QByteArray(term)), redraws) << terminal << term;
    }
}
