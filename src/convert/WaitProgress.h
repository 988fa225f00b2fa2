#pragma once

#include <QString>

#include <optional>

class ProgressBar;

// Polls (100 ms ticks) before the waiting counter appears in the bar text.
constexpr int kPollsBeforeWaitingText = 50;
// Polls between two slow advances of the bar value.
constexpr int kPollsPerAdvance = 150;

// Nearest whole number, ties to the even neighbour (2.5 gives 2, 3.5 gives 4).
int roundHalfEven(double value);

// The window mode to use: absent, below 0 or above 6 gives 6. Only kept for callers that
// pass one; the converter never has a window of its own on this platform.
int normalizeWindowMode(std::optional<int> mode);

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
    WaitDisplay(ProgressBar* bar, QString baseText, int startValue, int fileCount);

    void tick();
    // Puts the base text back ("Progress Bar" when it is empty).
    void restore();
    int pollCounter() const { return polls_; }

private:
    ProgressBar* bar_;
    QString base_;
    int start_;
    int files_;
    int polls_ = 0;
};
