// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/batch/WaitProgress.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The bar as the wait sees it: the last text and value it was given.
class FakeBar : public ProgressDisplay {
public:
    // Keeps only the last text and value written, which is all the tests compare.
    void setBarText(const QString& text) override { text_ = text; }
    void setBarValue(double value) override { value_ = value; }
    QString barText() const { return text_; }
    double barValue() const { return value_; }

private:
    // This initial text is what restore writes back when the wait started with an empty base text
    // (see EmptyBaseTextGivesNoComma...).
    QString text_ = QStringLiteral("Progress Bar");
    double value_ = 0;
};

}  // namespace

TEST(RoundHalfEven, RoundsTiesToTheEvenNeighbour) {
    // Ties go to the even neighbour for both signs, so -0.5 becomes 0 and -2.5 becomes -2, while
    // values that are not ties round to the nearest integer.
    const std::vector<std::pair<double, int>> cases = {
        {0.5, 0},  {1.5, 2},   {2.5, 2},   {3.5, 4},    {2.49, 2}, {2.51, 3},
        {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {63.33, 63}, {0.0, 0},  {190.0, 190},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(roundHalfEven(value), expected) << value;
    }
}

TEST(WaitingText, CounterStartsAtPollFiftyAndCommaOnlyAfterABaseText) {
    // The number shown is the poll minus 50, so poll 50 shows 0 and poll 1234 shows 1184.
    EXPECT_EQ(waitingText("Processing: a.pdf", 50), "Processing: a.pdf, Please wait.. 0");
    EXPECT_EQ(waitingText("Processing: a.pdf", 51), "Processing: a.pdf, Please wait.. 1");
    EXPECT_EQ(waitingText("Processing: a.pdf", 1234), "Processing: a.pdf, Please wait.. 1184");
    // With an empty base text the ", " separator is left out.
    EXPECT_EQ(waitingText("", 50), "Please wait.. 0");
}

// The slow advance for the first and the last file of runs of N files: the value at the
// first advance (poll 50), the second (poll 200), and the cap where it stays.
TEST(AdvanceValue, FollowsStepAndCapForEachFileCount) {
    struct Case {
        int files;
        int start;
        double first;
        double second;
        double settled;  // long after: the cap, or the start when the step is 0
    };
    // Each row reads as start, value at the first advance, value at the second advance, and cap.
    // For example, 4 files from 25 show 25, then 27, then settle at 48, and with 20 files the
    // value never leaves its start.
    const std::vector<Case> cases = {
        {1, 100, 100, 110, 190},  {2, 50, 50, 55, 95}, {2, 100, 100, 105, 145}, {3, 33, 33, 36, 63},
        {3, 100, 100, 103, 130},  {4, 25, 25, 27, 48}, {4, 100, 100, 102, 123}, {5, 20, 20, 22, 38},
        {5, 100, 100, 102, 118},  {7, 14, 14, 15, 27}, {7, 100, 100, 101, 113}, {20, 5, 5, 5, 5},
        {20, 100, 100, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "N=" << c.files << " start=" << c.start);
        EXPECT_EQ(advanceValue(50, c.files, c.start), c.first);
        EXPECT_EQ(advanceValue(200, c.files, c.start), c.second);
        // Poll 50 + 150 * 1000 is the thousandth advance after the first, well past any cap.
        EXPECT_EQ(advanceValue(50 + 150 * 1000, c.files, c.start), c.settled);
    }
}

TEST(AdvanceValue, FourFilesReachTheCapAtTheTwelfthAdvance) {
    // Advances fall on polls 50 + 150k. With 4 files from 25, the value is 47 at k = 11, reaches
    // its cap of 48 at k = 12 and is still 48 at k = 13.
    EXPECT_EQ(advanceValue(50 + 150 * 11, 4, 25), 47.0);
    EXPECT_EQ(advanceValue(50 + 150 * 12, 4, 25), 48.0);
    EXPECT_EQ(advanceValue(50 + 150 * 13, 4, 25), 48.0);
}

TEST(AdvanceValue, OnlyEveryHundredFiftiethPollFromFiftyOn) {
    // Polls off the 50 + 150k grid give no value, including the polls just before and after the
    // grid points.
    for (int poll : {0, 1, 49, 51, 199, 201, 349}) {
        EXPECT_FALSE(advanceValue(poll, 4, 25).has_value()) << poll;
    }
    for (int poll : {50, 200, 350, 500}) {
        EXPECT_TRUE(advanceValue(poll, 4, 25).has_value()) << poll;
    }
    // Zero files give no value even at poll 50.
    EXPECT_FALSE(advanceValue(50, 0, 0).has_value());
}

TEST(WaitDisplay, ShowsCounterFromPollFiftyAndAdvancesTheBar) {
    FakeBar bar;
    bar.setBarValue(25);
    bar.setBarText("Processing: a.pdf");
    // Start 25 and 4 files match the 4/25 row above, so the bar values 25 and 27 can be checked
    // against it.
    WaitDisplay display(&bar, "Processing: a.pdf", 25, 4);

    // Each tick raises the poll counter by one, so 49 ticks reach poll 49 and leave the text
    // alone, and the next tick is poll 50.
    for (int i = 0; i < 49; ++i) {
        display.tick();
    }
    EXPECT_EQ(bar.barText(), "Processing: a.pdf");
    display.tick();
    EXPECT_EQ(bar.barText(), "Processing: a.pdf, Please wait.. 0");
    // At the first advance the value equals the start, so the bar stays at 25.
    EXPECT_EQ(bar.barValue(), 25);

    // Runs to poll 199, so the next tick is poll 200: the second advance, with counter 150 and
    // value 27.
    while (display.pollCounter() < 199) {
        display.tick();
    }
    EXPECT_EQ(bar.barValue(), 25);
    display.tick();
    EXPECT_EQ(bar.barText(), "Processing: a.pdf, Please wait.. 150");
    EXPECT_EQ(bar.barValue(), 27);

    // restore puts back the base text but keeps the advanced value.
    display.restore();
    EXPECT_EQ(bar.barText(), "Processing: a.pdf");
    EXPECT_EQ(bar.barValue(), 27);
}

TEST(WaitDisplay, EmptyBaseTextGivesNoCommaAndRestoresIdleText) {
    FakeBar bar;
    // With an empty base text, restore writes the bar's idle text rather than an empty string.
    WaitDisplay display(&bar, "", 100, 1);
    for (int i = 0; i < 50; ++i) {
        display.tick();
    }
    EXPECT_EQ(bar.barText(), "Please wait.. 0");
    display.restore();
    EXPECT_EQ(bar.barText(), "Progress Bar");
}

TEST(WaitDisplay, WithoutABarNothingCounts) {
    // Without a bar, ticks do not advance the poll counter and restore does nothing that fails.
    WaitDisplay display(nullptr, "x", 0, 1);
    for (int i = 0; i < 60; ++i) {
        display.tick();
    }
    display.restore();
    EXPECT_EQ(display.pollCounter(), 0);
}
