#include "cli/ConsoleRun.h"

#include "cli/CommandLine.h"
#include "cli/ConsoleProgress.h"
#include "cli/ConsoleReporter.h"
#include "core/convert/BatchRunner.h"
#include "core/convert/ConverterLocator.h"
#include "core/convert/ConverterProcess.h"
#include "core/convert/ConverterThreads.h"
#include "core/paths/OutputPath.h"
#include "core/paths/PathHelpers.h"
#include "core/report/ErrorReport.h"
#include "core/scan/FolderScan.h"
#include "platform/FileSystem.h"
#include "platform/StopSignals.h"

#include <QCoreApplication>

#include <cstdio>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

void say(const QString& text) {
    std::fputs((text + u'\n').toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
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

int exitStatus(const BatchRunner& runner, int stopSignal) {
    if (stopSignal != 0 && runner.wasStopped() && runner.convertedCount() < runner.total()) {
        return ExitStatus::Interrupted + stopSignal;
    }
    return runner.convertedCount() == runner.total() ? ExitStatus::Converted
                                                     : ExitStatus::SomeFailed;
}

}  // namespace

QStringList collectSources(const QStringList& paths, const QString& extension,
                           ConsoleReporter& reporter) {
    QStringList sources;
    FileSystem& fs = FileSystem::native();
    const ScanContext context{fs, reporter, [&sources](const QString& row) { sources << row; }, {}};
    const QString pattern = QStringLiteral("*.") + extension;
    for (const QString& path : paths) {
        if (fs.isFolder(path)) {
            reporter.setSubject(path);
            ReportingProcedure proc(reporter, QString());
            AddFolderTreeFiles(scanFolder(path), pattern, context, proc);
        } else {
            sources << path;
        }
    }
    return sources;
}

int runConversion(const ConvertRequest& request) {
    StopSignals stopSignals;  // from here on Ctrl-C is noted, also during the scan
    ConsoleReporter reporter(stderr);

    if (!request.besideSource && !FolderExists(request.outputFolder)) {
        say(QStringLiteral("The output folder does not exist: ") + request.outputFolder);
        return ExitStatus::Usage;
    }
    const QString converter = findConverter(request.programFolder);
    if (converter.isEmpty()) {
        say(converterNotFoundText(request.programFolder));
        return ExitStatus::Usage;
    }
    const QStringList sources = collectSources(request.paths, request.extension, reporter);
    if (const int signal = StopSignals::received()) {
        say(QStringLiteral("Stopped before any file was converted."));
        return ExitStatus::Interrupted + signal;
    }
    if (sources.isEmpty()) {
        say(QStringLiteral("No files to convert: no folder held a file ending in .") +
            request.extension + QLatin1Char('.'));
        return ExitStatus::Usage;
    }

    QList<BatchRunner::Item> items;
    items.reserve(sources.size());
    for (const QString& source : sources) {
        items.append({source, request.besideSource
                                  ? outputPathBesideSource(source)
                                  : outputPathInFolder(request.outputFolder, source)});
    }

    BatchRunner runner(converter, request.jobs);
    runner.setThreadPlan(ConverterThreadsProbe().planFor(converter, request.threads));
    if (request.threads > 0 && !runner.threadPlan().converterTakesThreads) {
        say(QStringLiteral("The converter offers no thread option (-j); --threads is left out."));
    }
    ConsoleProgress progress(runner, stderr, errorOutputIsTerminal());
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
    runner.start(items);
    QCoreApplication::exec();

    ConverterProcess::stopAll();  // nothing should be left running; this makes sure
    progress.clearLine();
    std::fputs(progress.summary().toLocal8Bit().constData(), stderr);
    return exitStatus(runner, StopSignals::received());
}
