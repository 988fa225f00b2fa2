// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/ConverterThreads.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>

// Shares the processors among the converters that can run at the same time, which is no more than
// the jobs and no more than the unfinished files. For example, 8 processors, 4 jobs and 2
// unfinished files give together 2, so 4 threads each. Each converter gets at least 1, even when
// unfinished is 0.
int threadsForConverter(int processors, int jobs, int unfinished) {
    const int together = std::max(1, std::min(jobs, unfinished));
    return std::max(1, processors / together);
}

int ThreadPlan::threadsFor(int jobs, int unfinished) const {
    // 0 means that no thread option is passed at all. A fixed count above 0 wins over the shared
    // one.
    if (!converterTakesThreads) {
        return 0;
    }
    return fixedThreads > 0 ? fixedThreads : threadsForConverter(processors, jobs, unfinished);
}

bool helpOffersThreads(const QString& helpText) {
    // An option as help texts list it: at the start of a line or after a comma or blank,
    // followed by a blank, a comma, "=", "N" or the end of the line ("-j, --jobs=N").
    static const QRegularExpression option(
        QStringLiteral(R"((?:^|[\s,])(?:-j|--jobs)(?=[\s,=\[<N]|$))"),
        QRegularExpression::MultilineOption);
    return option.match(helpText).hasMatch();
}

// Returns the converter's merged --help output. Returns an empty string when it has no path,
// cannot start, or does not end within timeoutMs; a converter that hangs is killed and waited for
// first.
QString converterHelpText(const QString& converter, int timeoutMs) {
    if (converter.isEmpty()) {
        return QString();
    }
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));  // untranslated option lists
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    // With no input, a converter that reads its input gets end of file at once instead of waiting
    // for the time limit.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(converter, {QStringLiteral("--help")}, QIODevice::ReadOnly);
    if (!process.waitForStarted(timeoutMs)) {
        return QString();
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(-1);
        return QString();
    }
    return QString::fromLocal8Bit(process.readAll());
}

bool converterTakesThreads(const QString& converter, int timeoutMs) {
    return helpOffersThreads(converterHelpText(converter, timeoutMs));
}

ThreadPlan ConverterThreadsProbe::planFor(const QString& converter, int fixedThreads) {
    // Each converter path is asked only once per probe. Later plans reuse the stored answer and
    // start no process.
    auto answer = answers_.constFind(converter);
    if (answer == answers_.constEnd()) {
        answer = answers_.insert(converter, converterTakesThreads(converter));
    }
    ThreadPlan plan;
    plan.converterTakesThreads = *answer;
    plan.processors = std::max(1, QThread::idealThreadCount());
    plan.fixedThreads = fixedThreads;
    return plan;
}
