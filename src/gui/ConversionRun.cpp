// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ConversionRun.h"

#include "core/batch/BatchRunner.h"
#include "core/converter/ConverterLocator.h"
#include "core/converter/ConverterProfile.h"
#include "core/paths/OutputPath.h"
#include "core/paths/PathHelpers.h"
#include "core/report/ErrorReport.h"
#include "core/report/ReportLocations.h"
#include "core/report/ReportSteps.h"
#include "core/results/ResultIdentity.h"
#include "gui/RunDisplay.h"
#include "gui/RunMessage.h"
#include "gui/RunRows.h"
#include "gui/filelist/FileListModel.h"
#include "gui/shared/Dialogs.h"

#include <QFileInfo>

namespace {

using Step = StartConvertingStep;

QString noSaveOptionMessage() {
    return QStringLiteral(
        "Please choose where to save the results: select \"Save results to this folder:\" "
        "or \"Save results in folder of original file\".");
}

}  // namespace

ConversionRun::ConversionRun(ConversionRunUi ui, QObject* parent)
    : QObject(parent),
      ui_(std::move(ui)),
      reporter_(ui_.dialogs, ui_.window),
      display_(new RunDisplay(ui_.bar, ui_.setState, this)) {}

ConversionRun::~ConversionRun() {
    stop();
}

void ConversionRun::askConverter() {
    help_.ask(findConverter(ui_.programFolder));
}

void ConversionRun::setPollInterval(int ms) {
    display_->setPollInterval(ms);
}

void ConversionRun::message(const QString& text, bool warning) {
    ui_.dialogs.messageBox(ui_.window, text, ui_.applicationTitle(), MessageButtons::Ok,
                           warning ? MessageIcon::Warning : MessageIcon::None);
}

void ConversionRun::start() {
    if (isBusy()) {
        return;  // a second click during a run
    }
    proc_ = std::make_unique<ReportingProcedure>(reporter_,
                                                 reportLocation(ReportSite::StartConverting));
    ReportingProcedure& proc = *proc_;
    const bool none = false;
    if (proc.test(Step::CheckListEmpty, [&] { return ui_.list.count() == 0; })) {
        proc.step(Step::SayNoFilesAdded, [&] { message(QStringLiteral("No files added."), none); });
    } else if (!ui_.saveToFolder() && !ui_.saveBesideSource()) {
        // Neither option: there is no place for the results, so nothing is converted.
        proc.step(Step::SayNoSaveOption, [&] { message(noSaveOptionMessage(), none); });
    } else if (!proc.test(Step::CheckOutputFolder, [&] {
                   return folderExists(ui_.outputFolder()) || ui_.saveBesideSource();
               })) {
        proc.step(Step::SayFolderMissing, [&] {
            message(QStringLiteral("Folder does not exist. Please select another folder."), none);
        });
    } else {
        rows_.reset();
        proc.step(Step::CountRows, [&] { rows_ = std::make_unique<RunRows>(ui_.list); });
        if (!rows_) {
            rows_ = std::make_unique<RunRows>(ui_.list);  // the runner needs them all the same
        }
        // One runner for the whole run, one file at a time; each file's settings come with
        // it (see next()).
        begunAt_.clear();
        wroteInto_.clear();
        runner_ = new BatchRunner(RunSettings(), 1, this);
        connect(runner_, &BatchRunner::fileStarted, this, &ConversionRun::onFileStarted);
        connect(runner_, &BatchRunner::fileEnded, this, &ConversionRun::onFileEnded);
        connect(runner_, &BatchRunner::finished, this, &ConversionRun::finishRun);
        runner_->start(*this);
        return;
    }
    proc_.reset();
    emit finished();
}

QStringList ConversionRun::sources() const {
    return rows_->texts();
}

int ConversionRun::count() const {
    return rows_->count();
}

std::optional<BatchItem> ConversionRun::next() {
    for (int row = rows_->takeNext(); row >= 0; row = rows_->takeNext()) {
        const int begun = rows_->begunCount();  // the row's 1-based place when none moved
        QString source;
        if (!proc_->step(Step::ReadSourceRow, [&] { source = ui_.list.text(row); })) {
            continue;
        }
        begunAt_ << begun;
        return itemFor(source);
    }
    return std::nullopt;
}

// The folder box and the options are read afresh for every file.
BatchItem ConversionRun::itemFor(const QString& source) {
    ReportingProcedure& proc = *proc_;
    BatchItem item{source, QString()};
    bool havePlace = true;
    if (ui_.saveToFolder()) {
        proc.step(Step::OutputPathInFolder,
                  [&] { item.outputPath = outputPathInFolder(ui_.outputFolder(), source); });
    } else if (ui_.saveBesideSource()) {
        proc.step(Step::OutputPathBesideSource,
                  [&] { item.outputPath = outputPathBesideSource(source); });
    } else {
        havePlace = false;
    }
    QString converter;
    proc.step(Step::FindConverter, [&] { converter = findConverter(ui_.programFolder); });
    // A converter found only now is asked now; until it answers, its files run without a
    // thread option (the window never waits for the answer).
    help_.ask(converter);
    auto settings = std::make_shared<RunSettings>();
    settings->converter = converter;
    // One file at a time: every processor, by the same rule as the command line's (a
    // document of light pages gets one thread), and a document of enough known pages runs
    // as that many page ranges side by side instead.
    settings->threads = help_.planFor(converter);
    settings->splitWhereProcessorsIdle = true;
    item.settings = settings;
    proc.step(Step::BuildCommandLine, [&] {
        // The threads of a document whose pages are not known yet; the runner decides the
        // converter's own when it starts.
        const ConverterCall call{
            item.outputPath, source, settings->threads.threadsFor(1, 1), {}, false};
        commandLine_ = settings->profile->commandLineText(converter, call);
    });
    if (!havePlace) {
        item.refusal = QStringLiteral("no place to save the result was chosen");
    }
    return item;
}

void ConversionRun::onFileStarted(int index) {
    const BatchItem& item = runner_->item(index);
    display_->showFileStarted(*proc_, begunAt_.value(index), ui_.list.count(), item.source,
                              item.refusal.isEmpty());
}

void ConversionRun::onFileEnded(int index) {
    const std::optional<ConversionResult>& result = runner_->tally().result(index);
    if (result && result->converted) {
        wroteInto_.insert(QFileInfo(result->outputPath).path());
    }
    display_->showFileEnded(*proc_);
}

// Records whose results are gone (deleted since) are removed from the folders this run
// wrote to; see removeOrphanRecords.
void ConversionRun::removeOrphanRecordsWrittenTo() {
    for (const QString& folder : std::as_const(wroteInto_)) {
        removeOrphanRecords(folder);
    }
    wroteInto_.clear();
}

void ConversionRun::finishRun() {
    ReportingProcedure& proc = *proc_;
    display_->showRunEnded(proc);
    const RunTally& tally = runner_->tally();
    proc.step(Step::SayRunResult,
              [&] { message(runMessage(tally, ui_.programFolder), tally.failedCount() != 0); });
    endRunner();  // called from its finished(): deleted once that has returned
    removeOrphanRecordsWrittenTo();
    proc_.reset();
    emit finished();
}

void ConversionRun::endRunner() {
    if (runner_) {
        disconnect(runner_, nullptr, this, nullptr);
        runner_->deleteLater();
        runner_ = nullptr;
    }
}

void ConversionRun::stop() {
    if (!isBusy() || !runner_) {
        return;
    }
    disconnect(runner_, nullptr, this, nullptr);
    runner_->stop(500);
    endRunner();
    removeOrphanRecordsWrittenTo();
    display_->clear();
    proc_.reset();
    emit finished();
}
