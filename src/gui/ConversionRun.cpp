// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ConversionRun.h"

#include "core/convert/BatchRunner.h"
#include "core/convert/ConverterLocator.h"
#include "core/convert/FileConversion.h"
#include "core/paths/OutputPath.h"
#include "core/paths/PathHelpers.h"
#include "core/report/ErrorReport.h"
#include "core/report/ReportLocations.h"
#include "gui/Dialogs.h"
#include "gui/ProgressBar.h"
#include "gui/WindowUnits.h"
#include "gui/filelist/FileListModel.h"

#include <QTimer>

ConversionRun::ConversionRun(ConversionRunUi ui, QObject* parent)
    : QObject(parent),
      ui_(std::move(ui)),
      reporter_(ui_.dialogs, ui_.window),
      poll_(new QTimer(this)) {
    poll_->setTimerType(Qt::PreciseTimer);
    connect(poll_, &QTimer::timeout, this, [this] {
        if (wait_) {
            proc_->step(134, [&] { wait_->tick(); });
        }
    });
}

ConversionRun::~ConversionRun() {
    stop();
}

QString ConversionRun::noSaveOptionMessage() {
    return QStringLiteral(
        "Please choose where to save the results: select \"Save results to this folder:\" "
        "or \"Save results in folder of original file\".");
}

void ConversionRun::setPollInterval(int ms) {
    pollMs_ = ms;
    if (poll_->isActive()) {
        poll_->start(pollMs_);
    }
}

void ConversionRun::message(const QString& text, bool warning) {
    ui_.dialogs.messageBox(ui_.window, text, ui_.applicationTitle(), MessageButtons::Ok,
                           warning ? MessageIcon::Warning : MessageIcon::None);
}

void ConversionRun::start() {
    if (busy_) {
        return;  // a second click during a run
    }
    busy_ = true;
    stopping_ = false;
    endedRunner_.reset();
    proc_ = std::make_unique<ReportingProcedure>(reporter_,
                                                 reportLocation(ReportSite::StartConverting));
    ReportingProcedure& proc = *proc_;
    const bool none = false;
    if (proc.test(106, [&] { return ui_.list.count() == 0; })) {
        proc.step(148, [&] { message(QStringLiteral("No files added."), none); });
    } else if (!ui_.saveToFolder() && !ui_.saveBesideSource()) {
        // Neither option: there is no place for the results, so nothing is converted.
        proc.step(108, [&] { message(noSaveOptionMessage(), none); });
    } else if (!proc.test(108, [&] {
                   return folderExists(ui_.outputFolder()) || ui_.saveBesideSource();
               })) {
        proc.step(146, [&] {
            message(QStringLiteral("Folder does not exist. Please select another folder."), none);
        });
    } else {
        rowsAtStart_ = 0;
        proc.step(110, [&] { rowsAtStart_ = ui_.list.count(); });
        claims_.clear();
        threadsProbe_.clear();
        // No row's result may replace a file that another row converts.
        for (int row = 0; row < rowsAtStart_; ++row) {
            claims_.reserve(ui_.list.text(row));
        }
        report_ = RunReport();
        nextRow_ = 0;
        convertNextRow();
        return;
    }
    busy_ = false;
    proc_.reset();
    emit finished();
}

void ConversionRun::convertNextRow() {
    ReportingProcedure& proc = *proc_;
    while (!stopping_ && nextRow_ < rowsAtStart_) {
        const int row = nextRow_++;
        // Rows removed meanwhile are skipped: the run never converts an earlier file again.
        if (row >= ui_.list.count()) {
            continue;
        }
        QString source;
        if (!proc.step(112, [&] { source = ui_.list.text(row); })) {
            continue;
        }
        proc.step(114, [&] { ui_.bar.setBarValue(double(row + 1) / ui_.list.count() * 100.0); });
        proc.step(116, [&] {
            ui_.bar.setBarText(QStringLiteral("Processing: ") + fileNameFromPath(source));
        });
        proc.step(120, [&] { ui_.setPointer(Pointer::Hourglass); });

        // The folder box and the options are read afresh for every file.
        QString output;
        bool havePlace = true;
        if (ui_.saveToFolder()) {
            proc.step(124, [&] { output = outputPathInFolder(ui_.outputFolder(), source); });
        } else if (ui_.saveBesideSource()) {
            proc.step(128, [&] { output = outputPathBesideSource(source); });
        } else {
            havePlace = false;
        }
        QString converter;
        proc.step(130, [&] { converter = findConverter(ui_.programFolder); });
        const ThreadPlan threads = threadsProbe_.planFor(converter);
        proc.step(132, [&] {
            FileConversion shown(source, output, converter);
            shown.setThreads(threads.threadsFor(1, 1));
            commandLine_ = shown.commandLineText();
        });
        if (!havePlace) {
            ConversionResult nowhere;
            nowhere.reason = QStringLiteral("no place to save the result was chosen");
            report_.add(source, nowhere);
            continue;
        }

        runner_ = std::make_unique<BatchRunner>(converter, 1);
        runner_->setSharedClaims(&claims_);
        runner_->setThreadPlan(threads);
        connect(runner_.get(), &BatchRunner::finished, this, &ConversionRun::onFileEnded);
        wait_ = std::make_unique<WaitDisplay>(&ui_.bar, ui_.bar.barText(),
                                              roundHalfEven(ui_.bar.barValue()), ui_.list.count());
        poll_->start(pollMs_);
        runner_->start({BatchItem{source, output}});
        return;  // onFileEnded goes on
    }
    finishRun();
}

void ConversionRun::onFileEnded() {
    poll_->stop();
    // Called from the runner's finished(): the runner stays alive until that has returned.
    endedRunner_ = std::move(runner_);
    if (endedRunner_->result(0)) {
        report_.add(endedRunner_->item(0).source, *endedRunner_->result(0));
    }
    if (wait_) {
        proc_->step(134, [&] { wait_->restore(); });
        wait_.reset();
    }
    if (stopping_) {
        return;
    }
    convertNextRow();
}

void ConversionRun::finishRun() {
    ReportingProcedure& proc = *proc_;
    proc.step(138, [&] { ui_.setPointer(Pointer::Default); });
    proc.step(140, [&] { ui_.bar.setBarValue(0); });
    proc.step(142, [&] { ui_.bar.setBarText(QStringLiteral("Progress Bar")); });
    proc.step(144,
              [&] { message(report_.message(ui_.programFolder), report_.failedCount() != 0); });
    busy_ = false;
    proc_.reset();
    emit finished();
}

void ConversionRun::stop() {
    if (!busy_ || stopping_) {
        return;
    }
    stopping_ = true;
    poll_->stop();
    wait_.reset();
    if (runner_) {
        disconnect(runner_.get(), nullptr, this, nullptr);
        runner_->stop(500);
        runner_.reset();
    }
    busy_ = false;
    proc_.reset();
    emit finished();
}
