// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/batch/WaitProgress.h"

#include <QProgressBar>

// A progress bar that draws a free text and keeps the exact value it was given (whole or
// fractional). Values outside 0..100 are kept as given and drawn as an empty or full bar.
//
// Assistive tools read the drawn text as the bar's accessible name (the AT-SPI bridge
// passes a progress bar's name on, and its value as a number only), so the name always
// equals the text. Qt announces each change of the name (NameChanged) and of the whole
// value of a shown bar (ValueChanged).
class ProgressBar : public QProgressBar, public ProgressDisplay {
    Q_OBJECT
public:
    explicit ProgressBar(QWidget* parent = nullptr);

    double barValue() const { return value_; }
    void setBarValue(double value) override;

    QString barText() const { return text_; }
    void setBarText(const QString& text) override;

    QString text() const override { return text_; }

private:
    double value_ = 0;
    QString text_ = QStringLiteral("Progress Bar");
};
