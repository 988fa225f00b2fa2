#pragma once

#include "core/convert/WaitProgress.h"

#include <QProgressBar>

// A progress bar that draws a free text and keeps the exact value it was given (whole or
// fractional). Values outside 0..100 are kept as given and drawn as an empty or full bar.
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
