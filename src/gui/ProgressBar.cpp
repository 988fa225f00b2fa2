// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ProgressBar.h"

#include <cmath>

ProgressBar::ProgressBar(QWidget* parent) : QProgressBar(parent) {
    setRange(0, 100);
    setValue(0);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
    // The accessible name starts as the initial text, so the name matches the text before the
    // first setBarText call.
    setAccessibleName(text_);
}

void ProgressBar::setBarValue(double value) {
    value_ = value;
    // The exact value is kept, but only a clamped, rounded whole value is drawn. So 99.6 draws
    // 100, −5 draws 0, 150 draws 100, and NaN or either infinity draws 0.
    double shown = std::isfinite(value) ? std::clamp(value, 0.0, 100.0) : 0.0;
    setValue(static_cast<int>(std::lround(shown)));
}

void ProgressBar::setBarText(const QString& text) {
    text_ = text;
    if (accessibleName() != text) {  // every call would be announced, also without a change
        setAccessibleName(text);
    }
    // A repaint is requested, because the drawn text comes from the overridden text() and not from
    // a value change.
    update();
}
