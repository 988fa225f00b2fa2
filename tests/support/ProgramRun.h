// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/FakeConverter.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Running the built program in end-to-end tests, as a user would: a process of its own,
// without any window system, with arguments as a list (never through a shell).
//
// A run to its end:
//
//     const e2e::Outcome outcome = e2e::run({"--convert", "--output-dir", out, pdf});
//     EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
//
// A run the test acts on while it goes (signals, handshake files):
//
//     QProcess process;
//     e2e::start(process, arguments, e2e::headlessEnvironment(tempFolder));
//     ASSERT_TRUE(program.waitForFile("started-slow.pdf"));
//     ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
//     const e2e::Outcome outcome = e2e::finish(process);
//
// A stand-in converter, found by the program in the folder handed over with its hidden
// --program-folder option:
//
//     const e2e::FakeProgramFolder program(fake::kWriteDjvu);
//     e2e::run(program.arguments(out) << pdf);   // --convert --program-folder .. --output-dir out
//
// The script's body sees "-o", the output, "--" and the source ("$2" the output, "$4" the
// source; see fake::writeConverter) and "$HERE", the folder it lies in, where it may leave
// notes that the test reads with file(), lines() or waitForFile(). Put a body made of the
// fake:: script lines together in a function, not in a constant at namespace scope: those
// lines are constants of another file, and may not be made yet when such a constant is.
namespace e2e {

// How a run ended. A run that had to be ended for taking too long has timedOut set, and
// its stderr starts with "[did not end in time] ", so that the failing assertion says so.
struct Outcome {
    int exitCode = -1;  // -1 when the program crashed or could not be started
    bool crashed = false;
    bool timedOut = false;
    QString out;
    QString err;
};

// Every wait for the program's end: long enough for a slow shared machine, shorter than
// CTest's limit for one test, so that a hang fails with the program's output.
constexpr int kRunTimeoutMs = 90000;

// The built program, or the copy that TESSARINE_TEST_PROGRAM names (the unprivileged pass
// of tests/run-unprivileged.sh runs a copy that its user may read).
QString programPath();

// The test's environment without any display: no DISPLAY, no WAYLAND_DISPLAY and no
// QT_QPA_PLATFORM, so that any use of a window would fail. With `tempFolder`, TMPDIR
// points there.
QProcessEnvironment headlessEnvironment(const QString& tempFolder = QString());

// Starts the built program (or `program`, e.g. xargs or GNU parallel, which start it in
// turn) with the arguments and the environment.
void start(QProcess& process, const QStringList& arguments,
           const QProcessEnvironment& env = headlessEnvironment());
void startOther(QProcess& process, const QString& program, const QStringList& arguments,
                const QProcessEnvironment& env = headlessEnvironment());

// Waits up to kRunTimeoutMs for the process to end (killing it when it does not), and
// collects its exit code and output.
Outcome finish(QProcess& process);

// start() and finish().
Outcome run(const QStringList& arguments, const QProcessEnvironment& env = headlessEnvironment());

// A program folder of its own in a temporary folder, holding pdf2djvu/pdf2djvu: a stand-in
// converter script with the body (see fake::writeConverter), answering "--help" as `help`
// says.
class FakeProgramFolder {
public:
    explicit FakeProgramFolder(const QString& body, fake::Help help = fake::Help::WithoutThreads);

    // The folder to hand over with --program-folder.
    QString path() const { return dir_.path(); }
    // The folder the script lies in ("$HERE"), and the script.
    QString converterFolder() const;
    QString script() const;
    // A file beside the script.
    QString file(const QString& name) const;
    // The non-empty lines of a file beside the script (empty when there is none); take
    // removes the file, so that the next call sees only what came since.
    QStringList lines(const QString& name) const;
    QStringList takeLines(const QString& name) const;
    // Waits (handling events) until a file beside the script exists.
    bool waitForFile(const QString& name, int timeoutMs = 30000) const;

    // "--convert --program-folder <path> --output-dir <out>".
    QStringList arguments(const QString& out) const;

private:
    QTemporaryDir dir_;
};

}  // namespace e2e
