// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ConsoleRun.h"

#include "cli/CommandLine.h"
#include "cli/ConsoleMessages.h"
#include "cli/ConsoleProgress.h"
#include "cli/ConsoleReporter.h"
#include "cli/LeftOutEntries.h"
#include "cli/ReportPathCheck.h"
#include "cli/ResultLog.h"
#include "cli/TerminalText.h"
#include "core/batch/BatchRunner.h"
#include "core/converter/ConverterHelp.h"
#include "core/converter/ConverterLocator.h"
#include "core/converter/pdf2djvu/ConverterOptions.h"
#include "core/converter/ConverterProcess.h"
#include "core/documents/PageCounter.h"
#include "core/paths/OutputPath.h"
#include "core/paths/PathHelpers.h"
#include "core/paths/RelativePath.h"
#include "core/report/ErrorReport.h"
#include "core/scan/FolderScan.h"
#include "platform/FileSystem.h"
#include "platform/StopSignals.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

void say(const QString& text) {
    printMessage(text);
}

// Why the folder given with --output-dir cannot take the results; empty when it can.
QString outputFolderProblem(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.exists()) {
        return QStringLiteral("The output folder %1 does not exist.").arg(shownName(folder));
    }
    if (!info.isDir()) {
        return QStringLiteral("The output folder %1 is not a folder.").arg(shownName(folder));
    }
    return QString();
}

// The report of the run, opened where the check allows it, with a line for each entry the
// scan left out. Empty when it is open (or none was asked for); otherwise why not.
QString openReport(ResultLog& log, const QString& reportFile, const QList<BatchFile>& files,
                   const BatchPlan& plan, const LeftOutEntries& leftOut) {
    if (reportFile.isEmpty()) {
        return QString();
    }
    QStringList sources;
    QStringList wanted;
    for (const BatchFile& file : files) {
        sources << file.source;
        wanted << file.outputPath;
    }
    QStringList planned;
    for (const auto* items : {&plan.toConvert, &plan.upToDate}) {
        for (const BatchRunner::Item& item : *items) {
            planned << item.outputPath;
        }
    }
    const QString problem =
        openCheckedReport(log, reportFile, ReportPathCheck(sources, wanted, planned));
    if (problem.isEmpty()) {
        for (const ResultRecord& record : leftOut.records()) {
            log.write(record);
        }
    }
    return problem;
}

// The end of the run for its report: how many lines it lost, if any; a report that lost
// lines makes a run that converted everything end as one that did not.
int statusWithReport(int status, const ResultLog& log) {
    if (log.lostLines() == 0) {
        return status;
    }
    printLine(log.lossSummary());
    return status == ExitStatus::Converted ? ExitStatus::SomeFailed : status;
}

// A folder as the scan takes it: without trailing separators, except for a root.
QString scanFolder(QString path) {
    while (path.size() > 1 && path.endsWith(pathSeparator())) {
        path.chop(1);
    }
    return path;
}

bool errorOutputIsTerminal() {
#ifdef Q_OS_UNIX
    return ::isatty(STDERR_FILENO) == 1;
#else
    return false;
#endif
}

// The usage error for the first converter option that the converter's help refuses, or an
// empty text when it takes them all. The help is asked for only when there are options.
QString converterOptionsError(const QString& helpText, const QStringList& options) {
    if (options.isEmpty()) {
        return QString();
    }
    const ConverterOptionList known = ConverterOptionList::fromHelp(helpText);
    for (const QString& option : options) {
        const OptionVerdict verdict = converterOptionRefusal(option, known);
        if (!verdict.accepted()) {
            return converterOptionError(option, verdict.reason);
        }
    }
    return QString();
}

// Counts the pages of every planned file, waiting for the counts (the command line draws
// nothing meanwhile) or for a stop; each item then carries its count, empty where unknown.
void countPages(PageCounter& counter, QList<BatchItem>& items, const StopSignals& stopSignals) {
    QStringList sources;
    for (const BatchItem& item : std::as_const(items)) {
        sources << item.source;
    }
    counter.countAhead(sources);
    const auto allCounted = [&] {
        return std::all_of(sources.cbegin(), sources.cend(),
                           [&](const QString& source) { return counter.isCounted(source); });
    };
    if (!allCounted() && StopSignals::received() == 0) {
        QEventLoop wait;
        QObject::connect(&counter, &PageCounter::counted, &wait, [&] {
            if (allCounted()) {
                wait.quit();
            }
        });
        QObject::connect(&stopSignals, &StopSignals::stopRequested, &wait, &QEventLoop::quit);
        wait.exec();
    }
    for (BatchItem& item : items) {
        item.pages = counter.knownPages(item.source);
    }
}

}  // namespace

int exitStatus(const RunOutcome& outcome) {
    if (outcome.stopSignal != 0 && outcome.stopped && outcome.converted < outcome.total) {
        return ExitStatus::Interrupted + outcome.stopSignal;
    }
    const bool allWell =
        outcome.converted == outcome.total && outcome.leftOut == 0 && outcome.reportedFailures == 0;
    return allWell ? ExitStatus::Converted : ExitStatus::SomeFailed;
}

QList<BatchFile> collectSources(const QStringList& paths, const QString& extension,
                                ConsoleReporter& reporter, LeftOutEntries* leftOut) {
    QList<BatchFile> sources;
    FileSystem& fs = FileSystem::native();
    QStringList found;
    ScanContext context{fs, reporter, [&found](const QString& row) { found << row; }, {}};
    LeftOutEntries ownLeftOut;
    context.skipped = [leftOut = leftOut ? leftOut : &ownLeftOut](const SkippedEntry& entry) {
        leftOut->add(entry);
    };
    const QString pattern = QStringLiteral("*.") + extension;
    for (const QString& path : paths) {
        if (!fs.isFolder(path)) {
            sources.append({path, relativePathUnder(folderFromPath(path), path), QString()});
            continue;
        }
        const QString folder = scanFolder(path);
        reporter.setSubject(path);
        ReportingProcedure proc(reporter, QString());
        found.clear();
        addFolderTreeFiles(folder, pattern, context, proc);
        QList<BatchFile> files;
        files.reserve(found.size());
        for (const QString& row : std::as_const(found)) {
            files.append({row, relativePathUnder(folder, row), QString()});
        }
        std::stable_sort(files.begin(), files.end(), [](const BatchFile& a, const BatchFile& b) {
            return comesFirstInScan(a.relativePath, b.relativePath);
        });
        sources += files;
    }
    return sources;
}

int runConversion(const ConvertRequest& request) {
    StopSignals stopSignals;  // from here on Ctrl-C is noted, also during the scan
    ConsoleReporter reporter(stderr);

    if (!request.besideSource) {
        const QString problem = outputFolderProblem(request.outputFolder);
        if (!problem.isEmpty()) {
            return printUsageError(problem);
        }
    }
    const QString converter = findConverter(request.programFolder);
    if (converter.isEmpty()) {
        say(withoutControls(converterNotFoundText(request.programFolder)));
        return ExitStatus::Usage;
    }
    // The converter's help tells whether it takes -j and which options it knows. The command
    // line draws nothing, so it waits for the answer (the question has a time limit of its
    // own) or for a stop.
    ConverterHelp help;
    help.ask(converter);
    if (!help.answer(converter) && StopSignals::received() == 0) {
        QEventLoop wait;
        QObject::connect(&help, &ConverterHelp::answered, &wait, &QEventLoop::quit);
        QObject::connect(&stopSignals, &StopSignals::stopRequested, &wait, &QEventLoop::quit);
        wait.exec();
    }
    if (const int signal = StopSignals::received()) {
        say(QStringLiteral("Stopped before any file was converted."));
        return ExitStatus::Interrupted + signal;
    }
    const std::optional<ConverterHelpAnswer> helpAnswer = help.answer(converter);
    if (const QString error = converterOptionsError(helpAnswer ? helpAnswer->text : QString(),
                                                    request.converterOptions);
        !error.isEmpty()) {
        return usageError(error);
    }
    LeftOutEntries leftOut;
    QList<BatchFile> files = collectSources(request.paths, request.extension, reporter, &leftOut);
    if (const int signal = StopSignals::received()) {
        say(QStringLiteral("Stopped before any file was converted."));
        return ExitStatus::Interrupted + signal;
    }
    for (BatchFile& file : files) {
        file.outputPath = request.besideSource
                              ? outputPathBesideSource(file.source)
                              : outputPathInFolder(request.outputFolder, file.source);
    }
    const BatchPlan plan =
        planBatch(files, request.shard, request.skipExisting, request.converterOptions);
    ResultLog log;
    log.setConverterOptions(request.converterOptions);
    const QString reportProblem = openReport(log, request.reportFile, files, plan, leftOut);
    if (!reportProblem.isEmpty()) {
        return printUsageError(reportProblem);
    }
    if (files.isEmpty() && !leftOut.isEmpty()) {
        say(QStringLiteral("No files to convert: %1 left out, as named above.")
                .arg(leftOut.size() == 1 ? QStringLiteral("1 was")
                                         : QStringLiteral("%1 were").arg(leftOut.size())));
        return statusWithReport(ExitStatus::SomeFailed, log);
    }
    if (files.isEmpty()) {
        say(QStringLiteral("No files to convert: no folder held a file ending in .") +
            withoutControls(request.extension) + QLatin1Char('.'));
        return ExitStatus::Usage;
    }
    const int shardSize = static_cast<int>(plan.toConvert.size() + plan.upToDate.size());
    if (!request.shard.isWhole()) {
        say(QStringLiteral("Shard %1: %2 of %3 files.")
                .arg(request.shard.text())
                .arg(shardSize)
                .arg(plan.batchSize));
    }
    for (const BatchItem& item : plan.upToDate) {
        log.write({item.source, item.outputPath, ResultRecord::Status::Skipped,
                   QStringLiteral("the result is up to date"), 0, QFileInfo(item.outputPath).size(),
                   QFileInfo(item.source).size()});
    }
    if (!plan.upToDate.isEmpty()) {
        say(QStringLiteral("Skipping %1 of %2 files: their results are up to date.")
                .arg(plan.upToDate.size())
                .arg(shardSize));
    }

    // The pages decide the start order and the threads of a long file, and every result is
    // checked against them.
    PageCounter pageCounter;
    QList<BatchItem> toConvert = plan.toConvert;
    countPages(pageCounter, toConvert, stopSignals);
    if (const int signal = StopSignals::received()) {
        say(QStringLiteral("Stopped before any file was converted."));
        return statusWithReport(ExitStatus::Interrupted + signal, log);
    }

    BatchRunner runner(converter, request.jobs);
    runner.setPageCounter(&pageCounter);
    runner.setThreadPlan(help.planFor(converter, request.threads));
    if (request.threads > 0 && !runner.threadPlan().converterTakesThreads) {
        say(QStringLiteral("The converter offers no thread option (-j); --threads is left out."));
    }
    runner.setConverterOptions(request.converterOptions);
    runner.setTimeLimit(request.timeoutSeconds);
    // A converter that tells its pages (-v) shows the run's progress by pages.
    const bool pageLines =
        helpAnswer && helpAnswer->answered && helpOffersPageLines(helpAnswer->text);
    runner.setPageLines(pageLines);
    // With several jobs the longest files start first; the output names stay as planned.
    ListItemSource source(startOrderByPages(toConvert, runner.jobs()));
    ConsoleProgress progress(runner, stderr, errorOutputIsTerminal());
    progress.setPlannedSources(source.sources());
    if (pageLines) {
        qint64 pageTotal = 0;
        for (const BatchItem& item : std::as_const(toConvert)) {
            if (!item.pages) {
                pageTotal = 0;
                break;
            }
            pageTotal += *item.pages;
        }
        progress.setPageTotal(pageTotal);
    }
    progress.setSkippedCount(static_cast<int>(plan.upToDate.size()));
    progress.setLeftOut(leftOut.messages());
    log.follow(runner);
    QObject::connect(&stopSignals, &StopSignals::stopRequested, &runner, [&] {
        if (runner.wasStopped()) {
            return;
        }
        progress.clearLine();
        say(QStringLiteral("Stopping the conversion..."));
        runner.stop();
    });
    QObject::connect(&runner, &BatchRunner::finished, QCoreApplication::instance(),
                     &QCoreApplication::quit);
    runner.start(source);
    QCoreApplication::exec();

    ConverterProcess::stopAll();  // nothing should be left running; this makes sure
    removeOrphanRecordsOf(plan.toConvert);
    progress.clearLine();
    writeToStream(stderr, progress.summary().toLocal8Bit());
    return statusWithReport(
        exitStatus(RunOutcome{runner.total(), runner.convertedCount(), runner.wasStopped(),
                              StopSignals::received(), static_cast<int>(leftOut.size()),
                              reporter.reportCount()}),
        log);
}
