// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RunSteps.h"

#include "cli/ConsoleMessages.h"
#include "cli/ExitStatus.h"
#include "cli/LeftOutEntries.h"
#include "cli/ReportPathCheck.h"
#include "cli/ResultLog.h"
#include "cli/TerminalText.h"
#include "core/converter/ConverterHelp.h"
#include "core/documents/PageCounter.h"
#include "platform/StopSignals.h"

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

QString outputFolderProblem(const QString& folder) {
    const QFileInfo info(folder);
    // Existence is checked first, so a missing name and a name that is a plain file each get their
    // own message.
    if (!info.exists()) {
        return QStringLiteral("The output folder %1 does not exist.").arg(shownName(folder));
    }
    if (!info.isDir()) {
        return QStringLiteral("The output folder %1 is not a folder.").arg(shownName(folder));
    }
    return QString();
}

void waitForConverterHelp(ConverterHelp& help, const QString& converter,
                          const StopSignals& stopSignals) {
    help.ask(converter);
    // No loop is started when the answer is at hand right after ask, or when a stop signal has
    // already come. Otherwise the loop ends on an answer or on a stop request.
    if (!help.answer(converter) && StopSignals::received() == 0) {
        QEventLoop wait;
        QObject::connect(&help, &ConverterHelp::answered, &wait, &QEventLoop::quit);
        QObject::connect(&stopSignals, &StopSignals::stopRequested, &wait, &QEventLoop::quit);
        wait.exec();
    }
}

void countPages(PageCounter& counter, QList<BatchItem>& items, const StopSignals& stopSignals) {
    QStringList sources;
    for (const BatchItem& item : std::as_const(items)) {
        sources << item.source;
    }
    counter.countAhead(sources);
    // Checked again on each counted signal, so the wait ends only once every source has a count.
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
        // The wait is capped at kCountWaitMs. The timer's context is the loop, so it cannot fire
        // once the loop is gone.
        QTimer::singleShot(kCountWaitMs, &wait, &QEventLoop::quit);
        wait.exec();
    }
    // After any ending of the wait, each item takes the count known by then, and the others stay
    // empty.
    for (BatchItem& item : items) {
        item.pages = counter.knownPages(item.source);
    }
}

qint64 knownPageTotal(const QList<BatchItem>& items) {
    qint64 total = 0;
    for (const BatchItem& item : items) {
        // A single unknown count makes the total 0, so a total built from only some of the counts
        // is never returned.
        if (!item.pages) {
            return 0;
        }
        total += *item.pages;
    }
    return total;
}

QString openReport(ResultLog& log, const QString& reportFile, const QList<BatchFile>& files,
                   const BatchPlan& plan, const LeftOutEntries& leftOut, const Shard& shard) {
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
    // The outputs of up-to-date items are added to those of items to convert, so the check sees
    // every output the plan keeps.
    for (const auto* items : {&plan.toConvert, &plan.upToDate}) {
        for (const BatchItem& item : *items) {
            planned << item.outputPath;
        }
    }
    const QString problem =
        openCheckedReport(log, reportFile, ReportPathCheck(sources, wanted, planned));
    if (problem.isEmpty()) {
        // Each record is a copy, so the shard can be set on it. Left-out lines are written only
        // once the report is open, and a whole batch leaves the shard empty.
        for (ResultRecord record : leftOut.records()) {
            record.shard = shard.isWhole() ? QString() : shard.text();
            log.write(record);
        }
    }
    return problem;
}

int statusWithReport(int status, const ResultLog& log) {
    if (log.lostLines() == 0) {
        return status;
    }
    printLine(log.lossSummary());
    // Only a fully converted run is turned into SomeFailed; every other status stays as it was.
    return status == ExitStatus::Converted ? ExitStatus::SomeFailed : status;
}

bool errorOutputIsTerminal() {
#ifdef Q_OS_UNIX
    // isatty gives 1 only for a terminal; platforms other than Unix always answer false.
    return ::isatty(STDERR_FILENO) == 1;
#else
    return false;
#endif
}
