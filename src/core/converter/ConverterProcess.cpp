// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/converter/ConverterProcess.h"

#include "core/report/ErrorReport.h"
#include "core/results/ScratchFiles.h"
#include "platform/ProcessControl.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>

namespace {

// Enough of the error output to find the reason: its first lines and its last ones, since
// a converter that prints one line per page says what went wrong at the end. The lines in
// between are dropped.
constexpr int kHeadLines = 40;
// With both at 40, at most 80 complete lines plus an unfinished last one reach the profile.
constexpr int kTailLines = 40;
// A line longer than this keeps its first 4096 bytes; the rest, up to the line end, is skipped.
constexpr int kMaxLineBytes = 4096;
constexpr int kMaxReasonChars = 300;

// Every converter that has been started and has not ended. Used on the GUI thread only.
QSet<ConverterProcess*>& runningProcesses() {
    // Created on first use and shared by all instances, so stopAll() can reach converters owned
    // anywhere.
    static QSet<ConverterProcess*> set;
    return set;
}

// A name with a separator is used as a path as it stands. A bare name is looked up on the PATH,
// and an unknown one comes back empty, which start() reports as NotFound.
QString resolveProgram(const QString& program) {
    if (program.contains(QLatin1Char('/')) || program.contains(QDir::separator())) {
        return program;
    }
    return QStandardPaths::findExecutable(program);
}

}  // namespace

ConverterProcess::ConverterProcess(QObject* parent) : ConverterProcess(pdf2djvuProfile(), parent) {}

ConverterProcess::ConverterProcess(const ConverterProfile& profile, QObject* parent)
    : QObject(parent), profile_(profile), process_(new QProcess(this)) {
    connect(process_, &QProcess::readyReadStandardError, this, &ConverterProcess::readErrorOutput);
    connect(process_, &QProcess::readyReadStandardOutput, this, &ConverterProcess::readOutput);
    connect(process_, &QProcess::finished, this, &ConverterProcess::onFinished);
}

// A converter never outlives its object: a running one gets 500 ms after SIGTERM. Removal from the
// set also covers objects that were never started.
ConverterProcess::~ConverterProcess() {
    if (isRunning()) {
        stop(500);
    }
    runningProcesses().remove(this);
}

QProcessEnvironment ConverterProcess::environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // If the temporary folder could not be made, the converter keeps the TMPDIR it inherits.
    if (tempDir_ && tempDir_->isValid()) {
        const QString tmp = QDir::toNativeSeparators(tempDir_->path());
        env.insert(QStringLiteral("TMPDIR"), tmp);
#ifdef Q_OS_WIN
        env.insert(QStringLiteral("TMP"), tmp);
        env.insert(QStringLiteral("TEMP"), tmp);
#endif
    }
#ifdef Q_OS_UNIX
    // A C or POSIX locale would make the converter mangle file names outside ASCII.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
#endif
    // The profile comes last, so it can override the locale and the temporary folder set above.
    profile_.adjustEnvironment(env);
    return env;
}

bool ConverterProcess::start(const QString& program, const QStringList& arguments) {
    if (isRunning()) {
        return failStart(StartFailure::AlreadyRunning);
    }
    // Resets everything from an earlier run, so one object can start the converter again after it
    // has ended.
    started_ = finished_ = crashed_ = stopped_ = false;
    startFailure_ = StartFailure::None;
    exitCode_ = 0;
    startFailureReason_.clear();
    pendingLine_.clear();
    output_.clear();
    headLines_.clear();
    tailLines_.clear();

    const QString resolved = program.isEmpty() ? QString() : resolveProgram(program);
    const QFileInfo info(resolved);
    if (resolved.isEmpty() || !info.exists()) {
        return failStart(StartFailure::NotFound);
    }
    if (info.isDir() || !info.isExecutable()) {
        return failStart(StartFailure::NotExecutable);
    }
    // Too few free file descriptors make the start fail in ways that name no reason.
    const QString shortage = descriptorShortage();
    if (!shortage.isEmpty()) {
        return failStart(StartFailure::ShortOfResources, shortage);
    }

    // Stale folders from killed runs are cleared before a new one is made beside them.
    removeStaleScratchFolders();
    tempDir_ = std::make_unique<QTemporaryDir>(scratchFolderTemplate());
    prepareConverterProcess(*process_);
    process_->setProcessEnvironment(environment());
    process_->setStandardInputFile(QProcess::nullDevice());
    // Merged channels send the error output into output(). readErrorOutput() then returns at once,
    // so no errorOutputLine() is emitted and failureReason() has no lines. Otherwise standard
    // output is thrown away.
    if (keepOutputBytes_ > 0) {
        process_->setProcessChannelMode(QProcess::MergedChannels);
    } else {
        process_->setProcessChannelMode(QProcess::SeparateChannels);
        process_->setStandardOutputFile(QProcess::nullDevice());
    }

    // Cleared so that an errno left by earlier calls is not read as this start's reason.
    errno = 0;
    process_->start(resolved, arguments, QIODevice::ReadOnly);
    // Waits without a limit; the start either succeeds or fails here.
    if (!process_->waitForStarted(-1)) {
        return failStartWith(errno);
    }
    started_ = true;
    runningProcesses().insert(this);
    return true;
}

bool ConverterProcess::isRunning() const {
    return process_->state() != QProcess::NotRunning;
}

bool ConverterProcess::failStartWith(int systemError) {
    // The folder made for the run is removed, since no process will use it.
    tempDir_.reset();
    const QString text = process_->errorString();
    int shortageError = isResourceShortage(systemError) ? systemError : 0;
    if (shortageError == 0) {
        shortageError = resourceShortageIn(text);
    }
    // A shortage found either in errno or in Qt's error text wins over the generic refusal.
    if (shortageError != 0) {
        return failStart(StartFailure::ShortOfResources, systemErrorText(shortageError));
    }
    // What was short may have been freed again while the start was undone.
    const QString shortNow = descriptorShortage();
    return shortNow.isEmpty() ? failStart(StartFailure::Refused, text)
                              : failStart(StartFailure::ShortOfResources, shortNow);
}

bool ConverterProcess::failStart(StartFailure failure, const QString& reason) {
    startFailure_ = failure;
    startFailureReason_ = reason;
    return false;
}

QString ConverterProcess::startFailureText() const {
    if (!startFailureReason_.isEmpty()) {
        return startFailureReason_;
    }
    // The words users have always seen for these.
    switch (startFailure_) {
        case StartFailure::NotFound:
            return errorDescription(ErrorNumber::FileNotFound);
        case StartFailure::NotExecutable:
            return errorDescription(ErrorNumber::PermissionDenied);
        default:
            return errorDescription(ErrorNumber::InvalidCall);
    }
}

ConverterReason ConverterProcess::failureReason() const {
    QStringList lines = headLines_;
    lines += tailLines_;
    // An unterminated last line still counts, since a converter may die before ending the line
    // that says why.
    if (!pendingLine_.trimmed().isEmpty()) {
        lines << QString::fromUtf8(pendingLine_).trimmed().left(kMaxReasonChars);
    }
    return profile_.reasonFromErrorOutput(lines);
}

void ConverterProcess::readErrorOutput() {
    if (process_->processChannelMode() == QProcess::MergedChannels) {
        return;  // all of it goes to output()
    }
    const QByteArray data = process_->readAllStandardError();
    for (char c : data) {
        // Works byte by byte. For a 5000-byte line, the first 4096 bytes are kept and the other
        // 904 are skipped; the line end then hands the trimmed line on. Blank lines are dropped.
        if (c != '\n' && pendingLine_.size() < kMaxLineBytes) {
            pendingLine_ += c;
            continue;
        }
        if (c != '\n') {
            continue;  // the rest of an overlong line
        }
        const QString line = QString::fromUtf8(pendingLine_).trimmed();
        pendingLine_.clear();
        if (line.isEmpty()) {
            continue;
        }
        emit errorOutputLine(line);
        if (headLines_.size() < kHeadLines) {
            headLines_ << line.left(kMaxReasonChars);
        } else {
            if (tailLines_.size() == kTailLines) {
                tailLines_.removeFirst();
            }
            tailLines_ << line.left(kMaxReasonChars);
        }
    }
}

void ConverterProcess::readOutput() {
    const QByteArray data = process_->readAllStandardOutput();
    // Keeps at most keepOutputBytes_ in all. With a limit of 262144 and 262000 kept, a 1000-byte
    // read adds 144 bytes. With a limit of 0 nothing is kept.
    output_ += data.left(std::max<qsizetype>(0, keepOutputBytes_ - output_.size()));
}

void ConverterProcess::onFinished(int code, QProcess::ExitStatus status) {
    // Reads what is still buffered first, so the last lines count toward the reason and the
    // output.
    readErrorOutput();
    readOutput();
    finished_ = true;
    crashed_ = status == QProcess::CrashExit;
    // A crash that reports code 0 becomes -1, so a crash never looks like a success.
    exitCode_ = crashed_ && code == 0 ? -1 : code;
    runningProcesses().remove(this);
    cleanUp();
    emit finished();
}

void ConverterProcess::cleanUp() {
    tempDir_.reset();
    // The scratch file is removed only for a stopped run; a run that ended by itself leaves it to
    // its owner.
    if (stopped_ && !scratchFile_.isEmpty()) {
        QFile::remove(scratchFile_);
    }
}

void ConverterProcess::terminate() {
    // Set before the signal, so that an end caused by it reads as stopped, not as an ordinary
    // crash.
    stopped_ = true;
    askProcessGroupToEnd(process_->processId());
}

void ConverterProcess::waitForStop(const QDeadlineTimer& grace) {
#ifdef Q_OS_UNIX
    const qint64 group = process_->processId();
    // The process id also names its process group, which is killed below even when the converter
    // itself ended in time.
    const bool ended = process_->waitForFinished(static_cast<int>(grace.remainingTime()));
    // Helpers that ignored SIGTERM may outlive the converter itself.
    killProcessGroup(group);
    if (!ended) {
        process_->kill();  // in case it had left its group
        process_->waitForFinished(-1);
    }
#else
    Q_UNUSED(grace);
    process_->kill();
    process_->waitForFinished(-1);
#endif
    // Only a stop that ended without onFinished() still has to leave the set and clean up here.
    if (!finished_) {  // otherwise onFinished has cleaned up
        runningProcesses().remove(this);
        cleanUp();
    }
}

void ConverterProcess::stop(int graceMs) {
    if (!isRunning()) {
        return;
    }
    terminate();
    waitForStop(QDeadlineTimer(graceMs));
}

void ConverterProcess::stopAll(int graceMs) {
    // A copy, because waitForStop() removes processes from the set while the loop runs.
    const QList<ConverterProcess*> all = runningProcesses().values();
    for (ConverterProcess* process : all) {
        // All are signalled before any wait and share one deadline. Three converters with 2000 ms
        // of grace wait about 2 s in all, not 6 s.
        process->terminate();
    }
    const QDeadlineTimer grace(graceMs);
    for (ConverterProcess* process : all) {
        // Skips those that have already left the set since the copy was taken.
        if (runningProcesses().contains(process)) {
            process->waitForStop(grace);
        }
    }
}

int ConverterProcess::runningCount() {
    return static_cast<int>(runningProcesses().size());
}
