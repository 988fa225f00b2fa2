// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// What a wait shows its progress on (the window's progress bar).
class ProgressDisplay {
public:
    virtual ~ProgressDisplay() = default;
    virtual void setBarText(const QString& text) = 0;
    virtual void setBarValue(double value) = 0;
};

// Polls (100 ms ticks) before the waiting counter appears in the bar text.
constexpr int kPollsBeforeWaitingText = 50;
// Polls between two slow advances of the bar value.
constexpr int kPollsPerAdvance = 150;

// Nearest whole number, ties to the even neighbour (2.5 gives 2, 3.5 gives 4).
int roundHalfEven(double value);

// The bar text for a poll counter of 50 or more: the base text, ", " when the base text is
// not empty, "Please wait.. " and the number of polls since the 50th.
QString waitingText(const QString& baseText, int pollCounter);

// The bar value to set when this poll is one of the slow advances (polls 50, 200, 350, ...);
// nothing otherwise, and nothing for a file count below 1.
std::optional<double> advanceValue(int pollCounter, int fileCount, int startValue);

// What the wait shows on a progress bar, one tick per 100 ms poll. Without a bar it shows
// nothing and does not count.
class WaitDisplay {
public:
    WaitDisplay(ProgressDisplay* bar, QString baseText, int startValue, int fileCount);

    void tick();
    // Puts the base text back ("Progress Bar" when it is empty).
    void restore();
    int pollCounter() const { return polls_; }

private:
    ProgressDisplay* bar_;
    QString base_;
    int start_;
    int files_;
    int polls_ = 0;
};
