// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/converter/ConverterHelp.h"

#include "core/converter/ConverterProfile.h"

#include "core/converter/ConverterProcess.h"

#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>

namespace {

// More than any help text; a converter that prints more is cut off there.
constexpr int kMaxHelpBytes = 256 * 1024;
// How long a converter that ignores the end of its time gets before it is killed.
constexpr int kStopGraceMs = 100;

}  // namespace

// False whenever the run did not end cleanly, so help text cut off by the time limit or printed
// before a failure never turns on the thread option, even if it names it.
bool ConverterHelpAnswer::offersThreads() const {
    return answered && pdf2djvuProfile().helpOffersThreads(text);
}

bool ConverterHelpAnswer::offersPageLines() const {
    return answered && pdf2djvuProfile().helpOffersPageLines(text);
}

ConverterHelp::ConverterHelp(int timeLimitMs, QObject* parent)
    : QObject(parent), timeLimitMs_(timeLimitMs) {}

// Disconnects before deleting because stopping a running process emits finished(). Without that,
// settle() would run here and change asking_ while this loop walks it.
ConverterHelp::~ConverterHelp() {
    for (ConverterProcess* process : std::as_const(asking_)) {
        disconnect(process, nullptr, this, nullptr);
        delete process;  // stops it
    }
}

// Joins the path, the size and the modification time with line breaks. A converter replaced at the
// same path has a different size or time, so it gets a new key and is asked again.
QString ConverterHelp::keyOf(const QString& converter) {
    const QFileInfo info(converter);
    return converter + QLatin1Char('\n') + QString::number(info.size()) + QLatin1Char('\n') +
           QString::number(info.lastModified().toMSecsSinceEpoch());
}

void ConverterHelp::ask(const QString& converter) {
    if (converter.isEmpty()) {
        return;
    }
    const QString key = keyOf(converter);
    // A converter is asked at most once per key: again only after a new file appears at its path.
    if (answers_.contains(key) || asking_.contains(key)) {
        return;
    }
    auto* process = new ConverterProcess(this);
    process->keepOutput(kMaxHelpBytes);
    asking_.insert(key, process);
    // A failed start still gets an answer with answered false, since hasFinished() stays false. It
    // is queued, so answered() never comes from inside ask().
    if (!process->start(converter, {QStringLiteral("--help")})) {
        // Said from the event loop, like every other answer.
        QMetaObject::invokeMethod(
            this, [this, key, converter, process] { settle(key, converter, process); },
            Qt::QueuedConnection);
        return;
    }
    connect(process, &ConverterProcess::finished, this,
            [this, key, converter, process] { settle(key, converter, process); });
    // The timer is owned by the process and goes with it. A process that ends early needs no timer
    // stopped.
    auto* timer = new QTimer(process);  // the process's child
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, process, [process] {
        // stop() waits out the grace and then kills. The finished() it causes leads to settle()
        // like a normal end.
        process->stop(kStopGraceMs);  // reports its end through finished()
    });
    timer->start(timeLimitMs_);
}

void ConverterHelp::settle(const QString& key, const QString& converter,
                           ConverterProcess* process) {
    // Only the process still registered for the key may settle it. A second call for the same
    // process, after the key was removed, does nothing.
    if (asking_.value(key) != process) {
        return;
    }
    asking_.remove(key);
    ConverterHelpAnswer answer;
    answer.text = QString::fromLocal8Bit(process->output());
    answer.answered = process->hasFinished() && !process->crashed() && !process->wasStopped() &&
                      process->exitCode() == 0;
    answers_.insert(key, answer);
    disconnect(process, nullptr, this, nullptr);
    // Not deleted at once, since settle() normally runs inside this process's finished() signal.
    process->deleteLater();  // we may be inside its finished()
    emit answered(converter);
}

std::optional<ConverterHelpAnswer> ConverterHelp::answer(const QString& converter) const {
    const auto found = answers_.constFind(keyOf(converter));
    if (found == answers_.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

ThreadPlan ConverterHelp::planFor(const QString& converter, int fixedThreads) const {
    ThreadPlan plan;
    const std::optional<ConverterHelpAnswer> known = answer(converter);
    // Before the answer has come, converterTakesThreads stays false, so threadsFor() returns 0 and
    // the thread option is left out.
    plan.converterTakesThreads = known && known->offersThreads();
    // At least one processor even if Qt reports fewer.
    plan.processors = std::max(1, QThread::idealThreadCount());
    plan.fixedThreads = fixedThreads;
    // Light pages are sent to one thread only while the profile says converters get large memory
    // pages.
    plan.lightPagesTakeOneThread = pdf2djvuProfile().getsLargePages();
    return plan;
}
