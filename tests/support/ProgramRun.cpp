// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace e2e {

QString programPath() {
    // A copy elsewhere, for a user who may not read the build folder.
    const QString copy = qEnvironmentVariable("TESSARINE_TEST_PROGRAM");
    // An empty variable counts as unset, falling back to the path built into the test program.
    return copy.isEmpty() ? QStringLiteral(TESSARINE_EXECUTABLE) : copy;
}

QProcessEnvironment headlessEnvironment(const QString& tempFolder) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Removing QT_QPA_PLATFORM matters because the test program sets it to offscreen for itself,
    // and the child would otherwise inherit that.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // DISPLAY is kept but emptied, so it names no display.
    env.insert(QStringLiteral("DISPLAY"), QString());
    if (!tempFolder.isEmpty()) {
        env.insert(QStringLiteral("TMPDIR"), tempFolder);
    }
    return env;
}

void start(QProcess& process, const QStringList& arguments, const QProcessEnvironment& env) {
    startOther(process, programPath(), arguments, env);
}

void startOther(QProcess& process, const QString& program, const QStringList& arguments,
                const QProcessEnvironment& env) {
    // The environment must be set before start(); set afterwards, it would not reach the started
    // process.
    process.setProcessEnvironment(env);
    process.start(program, arguments);
}

Outcome finish(QProcess& process) {
    Outcome outcome;
    // waitForFinished() also returns false when the process never started or has already ended;
    // the state check keeps those cases from counting as a timeout.
    if (!process.waitForFinished(kRunTimeoutMs) && process.state() != QProcess::NotRunning) {
        process.kill();
        // After the kill, waits again with QProcess's default limit.
        process.waitForFinished();
        outcome.timedOut = true;
        // The prefix is put first and stderr is appended after it, so the marker leads the
        // message.
        outcome.err = QStringLiteral("[did not end in time] ");
    }
    outcome.crashed = process.exitStatus() == QProcess::CrashExit;
    // A crash or a failed start has no meaningful exit code, so both give -1.
    outcome.exitCode =
        outcome.crashed || process.error() == QProcess::FailedToStart ? -1 : process.exitCode();
    // Output is read only after the end, from what QProcess buffered.
    outcome.out = QString::fromUtf8(process.readAllStandardOutput());
    outcome.err += QString::fromUtf8(process.readAllStandardError());
    return outcome;
}

Outcome run(const QStringList& arguments, const QProcessEnvironment& env) {
    QProcess process;
    start(process, arguments, env);
    return finish(process);
}

FakeProgramFolder::FakeProgramFolder(const QString& body, fake::Help help) {
    // The converter folder must exist before the script is written into it.
    QDir().mkpath(converterFolder());
    fake::writeConverter(converterFolder(), QStringLiteral("pdf2djvu"), body, help);
}

QString FakeProgramFolder::converterFolder() const {
    return dir_.path() + QStringLiteral("/pdf2djvu");
}

QString FakeProgramFolder::script() const {
    return file(QStringLiteral("pdf2djvu"));
}

QString FakeProgramFolder::file(const QString& name) const {
    return converterFolder() + u'/' + name;
}

QStringList FakeProgramFolder::lines(const QString& name) const {
    return QString::fromUtf8(fake::readAll(file(name))).split(u'\n', Qt::SkipEmptyParts);
}

QStringList FakeProgramFolder::takeLines(const QString& name) const {
    const QStringList result = lines(name);
    QFile::remove(file(name));
    return result;
}

bool FakeProgramFolder::waitForFile(const QString& name, int timeoutMs) const {
    return fake::waitUntil([&] { return QFileInfo::exists(file(name)); }, timeoutMs);
}

// Hands over the temporary root, not converterFolder(); the program finds pdf2djvu/pdf2djvu below
// it.
QStringList FakeProgramFolder::arguments(const QString& out) const {
    return {QStringLiteral("--convert"), QStringLiteral("--program-folder"), path(),
            QStringLiteral("--output-dir"), out};
}

}  // namespace e2e
