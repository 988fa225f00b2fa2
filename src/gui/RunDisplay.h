// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/batch/WaitProgress.h"
#include "gui/shared/WindowState.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class ProgressBar;
class QTimer;
class ReportingProcedure;

// What the window shows of a run, in one place: for each file that starts, the bar's value,
// "Processing: name" and the hourglass, then the waiting animation while its converter
// runs; at the end the default pointer and the bar as it was before the run.
class RunDisplay : public QObject {
    Q_OBJECT
public:
    RunDisplay(ProgressBar& bar, std::function<void(WindowState)> setState,
               QObject* parent = nullptr);
    ~RunDisplay() override;

    // The file at the `begun`-th place of `listCount` rows starts; its converter runs
    // afterwards unless `converts` is false (it fails at once).
    void showFileStarted(ReportingProcedure& proc, int begun, int listCount, const QString& source,
                         bool converts);
    void showFileEnded(ReportingProcedure& proc);
    void showRunEnded(ReportingProcedure& proc);
    // A run given up without its closing steps: the animation stops and the window is idle.
    void clear();

    // Milliseconds between two waiting polls (100; tests change it). Takes effect at once.
    void setPollInterval(int ms);

private:
    ProgressBar& bar_;
    std::function<void(WindowState)> setState_;
    std::unique_ptr<WaitDisplay> wait_;
    ReportingProcedure* waitingProc_ = nullptr;
    QTimer* poll_;
    int pollMs_ = 100;
};
