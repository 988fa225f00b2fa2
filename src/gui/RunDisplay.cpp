// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/RunDisplay.h"

#include "core/paths/PathHelpers.h"
#include "core/report/ErrorReport.h"
#include "core/report/ReportSteps.h"
#include "gui/ProgressBar.h"

#include <QTimer>

namespace {

using Step = StartConvertingStep;

}  // namespace

RunDisplay::RunDisplay(ProgressBar& bar, std::function<void(WindowState)> setState, QObject* parent)
    : QObject(parent), bar_(bar), setState_(std::move(setState)), poll_(new QTimer(this)) {
    // PreciseTimer asks Qt to keep each tick close to the set interval, so the waiting animation
    // advances evenly.
    poll_->setTimerType(Qt::PreciseTimer);
    connect(poll_, &QTimer::timeout, this, [this] {
        // A timeout tick that arrives after showFileEnded or clear finds no wait display and does
        // nothing. While waiting, each tick runs as the file procedure's WaitForConverter step, so
        // a failure while drawing is reported against that file.
        if (wait_ && waitingProc_) {
            waitingProc_->step(Step::WaitForConverter, [&] { wait_->tick(); });
        }
    });
}

RunDisplay::~RunDisplay() = default;

void RunDisplay::setPollInterval(int ms) {
    pollMs_ = ms;
    // Restarts only a running timer. A new interval never starts polling outside a converter wait.
    if (poll_->isActive()) {
        poll_->start(pollMs_);
    }
}

void RunDisplay::showFileStarted(ReportingProcedure& proc, int begun, int listCount,
                                 const QString& source, bool converts) {
    // The bar shows the share of the run's rows begun so far: the 3rd of 4 rows sets 75.
    proc.step(Step::SetBarValue, [&] { bar_.setBarValue(double(begun) / listCount * 100.0); });
    proc.step(Step::SetBarText,
              [&] { bar_.setBarText(QStringLiteral("Processing: ") + fileNameFromPath(source)); });
    proc.step(Step::ShowHourglass, [&] { setState_(WindowState::Busy); });
    // A file that fails at once gets no waiting animation and no polling.
    if (!converts) {
        return;
    }
    // The wait display starts from what the bar shows at this moment: the text set just above and
    // the value passed through roundHalfEven.
    wait_ = std::make_unique<WaitDisplay>(&bar_, bar_.barText(), roundHalfEven(bar_.barValue()),
                                          listCount);
    // Kept so the timer's ticks report into the procedure of the file being converted.
    waitingProc_ = &proc;
    poll_->start(pollMs_);
}

void RunDisplay::showFileEnded(ReportingProcedure& proc) {
    // Polling stops before restore, so no tick can come between restoring the bar and dropping the
    // wait display.
    poll_->stop();
    if (wait_) {
        proc.step(Step::WaitForConverter, [&] { wait_->restore(); });
        wait_.reset();
    }
    waitingProc_ = nullptr;
}

void RunDisplay::showRunEnded(ReportingProcedure& proc) {
    // The three closing steps run in this order, each reported on its own.
    proc.step(Step::RestorePointer, [&] { setState_(WindowState::Idle); });
    proc.step(Step::ResetBarValue, [&] { bar_.setBarValue(0); });
    proc.step(Step::ResetBarText, [&] { bar_.setBarText(QStringLiteral("Progress Bar")); });
}

void RunDisplay::clear() {
    // Unlike showFileEnded, the wait display is dropped without restore and no step is reported.
    poll_->stop();
    wait_.reset();
    waitingProc_ = nullptr;
    setState_(WindowState::Idle);
}
