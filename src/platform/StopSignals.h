// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QSocketNotifier;

// Turns Ctrl-C (SIGINT), SIGTERM and SIGHUP (the terminal was closed) into a Qt signal
// delivered by the event loop. The handler itself only notes the signal and writes its
// number into a pipe, which is all that is safe inside a signal handler; the event loop
// reads the pipe and emits stopRequested(). One watcher at a time; its destruction restores
// the earlier handlers. The window and the command line both stop their run on it and end.
// A system call that waits when a stop signal arrives is not resumed: it fails with EINTR,
// and the code around it (see AppendFile.h) gives up instead of waiting again.
// While it watches, SIGPIPE is ignored: a write to a closed pipe fails instead of ending the
// program before it has cleaned up.
class StopSignals : public QObject {
    Q_OBJECT
public:
    explicit StopSignals(QObject* parent = nullptr);
    ~StopSignals() override;

    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first stop signal received so far (also before the event loop has seen it); 0
    // when none.
    static int received();

signals:
    void stopRequested(int signalNumber);

private:
    void readPipe();

    QSocketNotifier* notifier_ = nullptr;
};
