// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/batch/WaitProgress.h"

#include <cmath>

// Also holds for negatives: -2.5 has floor -3, diff 0.5 and an odd floor, so it gives -2.
int roundHalfEven(double value) {
    const double lower = std::floor(value);
    const double diff = value - lower;
    double result = lower;
    if (diff > 0.5 || (diff == 0.5 && std::fmod(lower, 2.0) != 0.0)) {
        result = lower + 1.0;
    }
    return static_cast<int>(result);
}

QString waitingText(const QString& baseText, int pollCounter) {
    QString text = baseText;
    if (!text.isEmpty()) {
        text += QStringLiteral(", ");
    }
    // At poll 50 the counter shows 0.
    return text + QStringLiteral("Please wait.. ") +
           QString::number(pollCounter - kPollsBeforeWaitingText);
}

std::optional<double> advanceValue(int pollCounter, int fileCount, int startValue) {
    const int sinceFirst = pollCounter - kPollsBeforeWaitingText;
    // The value climbs by step on each advance until it reaches cap. With 4 files and startValue
    // 20: share 25, step 2 (2.5 rounds to even), cap 43; polls 50, 200 and 350 give 20, 22 and 24,
    // and from k = 12 on (44) it stays at 43. With 20 or more files the step rounds to 0, so the
    // value stays at startValue.
    if (fileCount < 1 || sinceFirst < 0 || sinceFirst % kPollsPerAdvance != 0) {
        return std::nullopt;
    }
    const int k = sinceFirst / kPollsPerAdvance;
    const double share = 100.0 / fileCount;
    const int step = roundHalfEven(share / 10.0);
    const int cap = roundHalfEven(share + startValue - step);
    const double v = static_cast<double>(k) * step + startValue;
    return v >= cap ? static_cast<double>(cap) : v;
}

WaitDisplay::WaitDisplay(ProgressDisplay* bar, QString baseText, int startValue, int fileCount)
    : bar_(bar), base_(std::move(baseText)), start_(startValue), files_(fileCount) {}

void WaitDisplay::tick() {
    if (!bar_) {
        return;
    }
    // Polls are counted only with a bar. Before the 50th, nothing on the bar changes.
    ++polls_;
    if (polls_ < kPollsBeforeWaitingText) {
        return;
    }
    bar_->setBarText(waitingText(base_, polls_));
    if (const auto value = advanceValue(polls_, files_, start_)) {
        bar_->setBarValue(*value);
    }
}

void WaitDisplay::restore() {
    if (bar_) {
        bar_->setBarText(base_.isEmpty() ? QStringLiteral("Progress Bar") : base_);
    }
}
