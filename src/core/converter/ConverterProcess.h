// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/converter/ConverterProfile.h"

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

class QDeadlineTimer;
class QProcessEnvironment;
class QTemporaryDir;

// One run of the converter as a separate process. The process gets no window and no input,
// its own process group (so that stopping it also ends the helper programs it starts), its
// own temporary folder (TMPDIR, removed when it ends; see ScratchFiles.h), a UTF-8 locale,
// so that file names outside ASCII reach it intact, and what its profile adds to its
// environment. On Linux it ends when this
// program ends, however that happens. Its error output is read for a short reason to show
// the user when the conversion fails.
class ConverterProcess : public QObject {
    Q_OBJECT
public:
    // How a start failed.
    enum class StartFailure {
        None,
        NotFound,          // no such program
        NotExecutable,     // a folder, or a file that may not be run
        ShortOfResources,  // too few file descriptors, processes or memory for now
        Refused,           // the system refused for another reason
        AlreadyRunning,    // start() while this one runs
    };

    // pdf2djvu's profile unless another is given; the profile must outlive the process.
    explicit ConverterProcess(QObject* parent = nullptr);
    explicit ConverterProcess(const ConverterProfile& profile, QObject* parent = nullptr);
    ~ConverterProcess() override;

    ConverterProcess(const ConverterProcess&) = delete;
    ConverterProcess& operator=(const ConverterProcess&) = delete;

    // Starts the program with the arguments, each handed over as one argument. Returns false
    // when it could not be started; startFailure() then tells why. finished() is emitted only
    // for a process that was started.
    bool start(const QString& program, const QStringList& arguments);

    // Keeps what the program prints, its output and error output together, up to `maxBytes`
    // (a question such as "--help" rather than a conversion); read it with output(). Set
    // before start().
    void keepOutput(int maxBytes) { keepOutputBytes_ = maxBytes; }
    QByteArray output() const { return output_; }

    // A file that belongs to this run (the converter's temporary output) and is removed
    // when the run is stopped.
    void setScratchFile(const QString& path) { scratchFile_ = path; }

    bool isRunning() const;
    bool wasStarted() const { return started_; }
    StartFailure startFailure() const { return startFailure_; }
    // Why the start failed, for the user: the system's reason when it gave one ("Too many
    // open files"), else what startFailure() means ("File not found").
    QString startFailureText() const;
    // True when the start failed because the system was short of file descriptors,
    // processes or memory: it may succeed once another converter has ended.
    bool startLackedResources() const { return startFailure_ == StartFailure::ShortOfResources; }
    bool hasFinished() const { return finished_; }
    // True when the process ended by a signal (a crash, or stop()).
    bool crashed() const { return crashed_; }
    // True when stop() ended the process.
    bool wasStopped() const { return stopped_; }
    // The exit code of a normal end; for a crash a value that is never 0.
    int exitCode() const { return exitCode_; }
    // What best says why it failed, read by its profile from the first and the last lines
    // of its error output; empty text when there were none.
    ConverterReason failureReason() const;
    QString errorLine() const { return failureReason().text; }

    // Ends the process and every helper it started: SIGTERM to its process group, SIGKILL
    // after graceMs, then removes its scratch file and temporary folder. Waits for the end.
    void stop(int graceMs = 2000);

    // Stops every converter that is still running (program end, Ctrl-C).
    static void stopAll(int graceMs = 2000);
    static int runningCount();

signals:
    void finished();
    // One line of the error output as it comes, without its line end and surrounding blanks
    // (a converter run with -v tells its pages so; see ConverterProgress.h).
    void errorOutputLine(const QString& line);

private:
    bool failStart(StartFailure failure, const QString& reason = QString());
    // A start that the system refused with `systemError` (errno) or Qt's reason.
    bool failStartWith(int systemError);
    QProcessEnvironment environment() const;
    void readErrorOutput();
    void readOutput();
    void onFinished(int code, QProcess::ExitStatus status);
    void cleanUp();
    void terminate();
    void waitForStop(const QDeadlineTimer& grace);

    const ConverterProfile& profile_;
    QProcess* process_;
    std::unique_ptr<QTemporaryDir> tempDir_;
    QString scratchFile_;
    QByteArray pendingLine_;
    QByteArray output_;
    int keepOutputBytes_ = 0;
    QStringList headLines_;
    QStringList tailLines_;
    QString startFailureReason_;
    bool started_ = false;
    bool finished_ = false;
    bool crashed_ = false;
    bool stopped_ = false;
    StartFailure startFailure_ = StartFailure::None;
    int exitCode_ = 0;
};
