// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ConsoleRun.h"

#include "cli/ConsoleMessages.h"
#include "cli/ConsoleProgress.h"
#include "cli/ConsoleReporter.h"
#include "cli/ConvertRequest.h"
#include "cli/ConverterOptionCheck.h"
#include "cli/ExitStatus.h"
#include "cli/LeftOutEntries.h"
#include "cli/ResultLog.h"
#include "cli/RunSteps.h"
#include "cli/RunnerSetup.h"
#include "cli/SourceCollection.h"
#include "cli/TerminalText.h"
#include "core/batch/BatchRunner.h"
#include "core/converter/ConverterHelp.h"
#include "core/converter/ConverterLocator.h"
#include "core/converter/ConverterProcess.h"
#include "core/documents/PageCounter.h"
#include "core/ocr/LanguageCheck.h"
#include "core/paths/OutputPath.h"
#include "platform/AppendFile.h"
#include "platform/StopSignals.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <cstdio>
#include <memory>
#include <optional>

namespace {

// One run of the command line, step by step; each step returns the exit status when the
// run ends there.
class ConsoleRun {
public:
    // The clock starts before the converter check and the scan, and is handed to the progress so
    // the elapsed time covers the whole run.
    explicit ConsoleRun(const ConvertRequest& request) : request_(request) { clock_.start(); }

    // The steps run in order; an early step that returns a status ends the run with it.
    int run() {
        if (const std::optional<int> status = checkConverter()) {
            return *status;
        }
        if (const std::optional<int> status = planFiles()) {
            return *status;
        }
        return convert();
    }

private:
    std::optional<int> checkConverter();
    std::optional<int> planFiles();
    std::optional<int> nothingToConvert();
    void announcePlan();
    std::optional<int> stoppedBeforeStart();
    int convert();
    void followStops(BatchRunner& runner, ConsoleProgress& progress);
    int finish(const BatchRunner& runner, ConsoleProgress& progress);

    // A message of the run, and one that -q leaves out.
    void say(const QString& text) const { printMessage(text); }
    // Unlike say, note is silenced by -q.
    void note(const QString& text) const {
        if (!request_.quiet) {
            printMessage(text);
        }
    }

    const ConvertRequest& request_;
    StopSignals stopSignals_;  // from here on Ctrl-C is noted, also during the scan
    ConsoleReporter reporter_{stderr};
    QString converter_;
    ConverterHelp help_;
    std::optional<ConverterHelpAnswer> helpAnswer_;
    LeftOutEntries leftOut_;
    QList<BatchFile> files_;
    BatchPlan plan_;
    RunSettings settings_;  // built once the converter has answered; read by all below
    // The log keeps the address of settings_, which is declared before it and filled in later by
    // checkConverter.
    ResultLog log_{&settings_};
    PageCounter pageCounter_;
    QElapsedTimer clock_;  // the whole run, from its start
};

std::optional<int> ConsoleRun::stoppedBeforeStart() {
    // A received signal number of 0 means none; otherwise the exit status is Interrupted plus that
    // number.
    const int signal = StopSignals::received();
    if (signal == 0) {
        return std::nullopt;
    }
    say(QStringLiteral("Stopped before any file was converted."));
    return statusWithReport(ExitStatus::Interrupted + signal, log_);
}

std::optional<int> ConsoleRun::checkConverter() {
    // The output folder is checked only when results go into a folder.
    if (!request_.besideSource) {
        if (const QString problem = outputFolderProblem(request_.outputFolder);
            !problem.isEmpty()) {
            return printUsageError(problem);
        }
    }
    converter_ = findConverter(request_.programFolder);
    if (converter_.isEmpty()) {
        // A missing converter gives the usage status without the hint to --help.
        say(withoutControls(converterNotFoundText(request_.programFolder)));
        return ExitStatus::Usage;
    }
    // Waiting for the converter's help can be cut short by Ctrl-C, which is checked right after.
    waitForConverterHelp(help_, converter_, stopSignals_);
    if (const std::optional<int> status = stoppedBeforeStart()) {
        return status;
    }
    helpAnswer_ = help_.answer(converter_);
    // With no answer from the converter, the requested options are checked against empty help
    // text.
    if (const QString error = converterOptionsError(helpAnswer_ ? helpAnswer_->text : QString(),
                                                    request_.converterOptions);
        !error.isEmpty()) {
        return printUsageError(error);
    }
    if (!request_.ocrLanguages.isEmpty()) {
        if (const QString problem = ocrLanguageProblem(request_.ocrLanguages); !problem.isEmpty()) {
            say(withoutControls(problem));
            return ExitStatus::Usage;
        }
    }
    // The settings are built only after every check has passed; planFiles reads their recorded
    // options.
    settings_ = runSettingsFor(request_, converter_, help_);
    return std::nullopt;
}

std::optional<int> ConsoleRun::planFiles() {
    // The scan notes what it leaves out in leftOut_ and reports folder failures through reporter_,
    // whose count reaches the exit status.
    files_ =
        collectSources(request_.paths, request_.extension, reporter_, &leftOut_, request_.shard);
    if (const std::optional<int> status = stoppedBeforeStart()) {
        return status;
    }
    for (BatchFile& file : files_) {
        // Output paths are set before planning, because planBatch decides up-to-date files from
        // them.
        file.outputPath = request_.besideSource
                              ? outputPathBesideSource(file.source)
                              : outputPathInFolder(request_.outputFolder, file.source);
    }
    plan_ = planBatch(files_, request_.shard, request_.skipExisting, settings_.recordedOptions());
    // The report is opened before the empty check, so a run with nothing to convert still has one.
    if (const QString problem =
            openReport(log_, request_.reportFile, files_, plan_, leftOut_, request_.shard);
        !problem.isEmpty()) {
        return printUsageError(problem);
    }
    if (files_.isEmpty()) {
        return nothingToConvert();
    }
    announcePlan();
    return std::nullopt;
}

std::optional<int> ConsoleRun::nothingToConvert() {
    // Left-out entries make an empty run a partial failure, while no matching files at all is a
    // usage error; one entry reads "1 was left out".
    if (!leftOut_.isEmpty()) {
        say(QStringLiteral("No files to convert: %1 left out, as named above.")
                .arg(leftOut_.size() == 1 ? QStringLiteral("1 was")
                                          : QStringLiteral("%1 were").arg(leftOut_.size())));
        return statusWithReport(ExitStatus::SomeFailed, log_);
    }
    say(QStringLiteral("No files to convert: no folder held a file ending in .") +
        withoutControls(request_.extension) + QLatin1Char('.'));
    return ExitStatus::Usage;
}

// The shard's share and the files skipped as up to date: on the error output, and each
// skipped file in the report.
void ConsoleRun::announcePlan() {
    // The shard's share is its files to convert plus those up to date; batchSize is the whole
    // batch before sharding.
    const int shardSize = static_cast<int>(plan_.toConvert.size() + plan_.upToDate.size());
    if (!request_.shard.isWhole()) {
        note(QStringLiteral("Shard %1: %2 of %3 files.")
                 .arg(request_.shard.text())
                 .arg(shardSize)
                 .arg(plan_.batchSize));
    }
    // Each skipped file goes into the report with its reason and both sizes, since the runner
    // never sees it.
    for (const BatchItem& item : std::as_const(plan_.upToDate)) {
        log_.write({item.source, item.outputPath, ResultRecord::Status::Skipped,
                    QStringLiteral("the result is up to date"), 0,
                    QFileInfo(item.outputPath).size(), QFileInfo(item.source).size()});
    }
    if (!plan_.upToDate.isEmpty()) {
        note(QStringLiteral("Skipping %1 of %2 files as up to date.")
                 .arg(plan_.upToDate.size())
                 .arg(shardSize));
    }
}

void ConsoleRun::followStops(BatchRunner& runner, ConsoleProgress& progress) {
    // The first stop request clears the status line and stops the runner; later ones find it
    // stopped and do nothing.
    QObject::connect(&stopSignals_, &StopSignals::stopRequested, &runner, [&] {
        if (runner.wasStopped()) {
            return;
        }
        progress.clearLine();
        say(QStringLiteral("Stopping the conversion..."));
        runner.stop();
    });
    // The runner's end quits the event loop, returning control to convert after exec.
    QObject::connect(&runner, &BatchRunner::finished, QCoreApplication::instance(),
                     &QCoreApplication::quit);
}

int ConsoleRun::convert() {
    // The pages decide the start order and the threads of a long file, and every result is
    // checked against them.
    QList<BatchItem> toConvert = plan_.toConvert;
    // Page counting can be stopped by Ctrl-C before any conversion, which is checked right after.
    countPages(pageCounter_, toConvert, stopSignals_);
    if (const std::optional<int> status = stoppedBeforeStart()) {
        return *status;
    }
    // Threads asked of a converter without a thread option are only warned about; the run goes on.
    if (request_.threads > 0 && !settings_.threads.converterTakesThreads) {
        say(QStringLiteral("The converter offers no thread option (-j); --threads is left out."));
    }
    // The runner is created before the progress that refers to it, so the progress is destroyed
    // first.
    const auto runner = std::make_unique<BatchRunner>(settings_, request_.jobs);
    runner->setPageCounter(&pageCounter_);
    // With several jobs the longest files start first; the output names stay as planned.
    ListItemSource source(startOrderByPages(toConvert, runner->jobs()));
    ConsoleProgress progress(
        *runner, stderr,
        !request_.quiet && redrawsStatusLine(errorOutputIsTerminal(), qgetenv("TERM")));
    progress.countFrom(clock_);
    progress.setQuiet(request_.quiet);
    progress.setPlannedSources(source.sources());
    // Without page lines from the converter, the progress counts files only.
    progress.setPageTotal(settings_.pageLines ? knownPageTotal(toConvert) : 0);
    progress.setSkippedCount(static_cast<int>(plan_.upToDate.size()));
    progress.setLeftOut(leftOut_.messages());
    // The log and the stop handling are connected before the runner starts, so no early event is
    // missed.
    log_.follow(*runner);
    followStops(*runner, progress);
    runner->start(source);
    // Blocks until the runner's finished signal quits the loop.
    QCoreApplication::exec();
    return finish(*runner, progress);
}

int ConsoleRun::finish(const BatchRunner& runner, ConsoleProgress& progress) {
    ConverterProcess::stopAll();  // nothing should be left running; this makes sure
    removeOrphanRecordsOf(plan_.toConvert);
    // The status line is cleared so the summary starts on a clean line.
    progress.clearLine();
    writeToStream(stderr, progress.summary().toLocal8Bit());
    // The exit status is derived from the run's counts, the stop and its signal, the left-out
    // entries and the scan's reports.
    return statusWithReport(
        exitStatus(RunOutcome{runner.total(), runner.convertedCount(), runner.wasStopped(),
                              StopSignals::received(), leftOut_.size(), reporter_.reportCount()}),
        log_);
}

}  // namespace

int runConversion(const ConvertRequest& request) {
    ConsoleRun run(request);
    return run.run();
}
