// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/report/ErrorReport.h"

class Dialogs;
class QWidget;

// Shows a reported failure in the "Application Error" box, owned by `parent`.
class DialogReporter : public Reporter {
public:
    DialogReporter(Dialogs& dialogs, QWidget* parent) : dialogs_(dialogs), parent_(parent) {}
    void report(const RuntimeError& error, const QString& location, int line) override;

private:
    Dialogs& dialogs_;
    QWidget* parent_;
};
