// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/StopSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

int pipeFds[2] = {-1, -1};
volatile sig_atomic_t firstSignal = 0;
// The signals that ask the program to end: Ctrl-C, a polite kill, and a closed terminal.
constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
struct sigaction previous[3];
struct sigaction previousPipe;

void onStopSignal(int number) {
    const int savedErrno = errno;
    if (firstSignal == 0) {
        firstSignal = number;
    }
    const unsigned char byte = static_cast<unsigned char>(number);
    // A full pipe already holds a wake-up, so a failed write loses nothing.
    [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &byte, 1);
    errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals(QObject* parent) : QObject(parent) {
    firstSignal = 0;
    // Close-on-exec, so that the converters do not inherit the pipe.
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        pipeFds[0] = pipeFds[1] = -1;
        return;
    }
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &StopSignals::readPipe);

    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a system call that waits (a write to a pipe that nobody reads) returns
    // with EINTR instead of waiting on, so that the program can go on to end.
    action.sa_flags = 0;
    for (int i = 0; i < 3; ++i) {
        ::sigaction(kStopSignals[i], &action, &previous[i]);
    }
    // A closed terminal or pipe makes writes to it fail instead of ending the program
    // before it has cleaned up.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previousPipe);
}

StopSignals::~StopSignals() {
    if (pipeFds[0] < 0) {
        return;
    }
    for (int i = 0; i < 3; ++i) {
        ::sigaction(kStopSignals[i], &previous[i], nullptr);
    }
    ::sigaction(SIGPIPE, &previousPipe, nullptr);
    delete notifier_;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

int StopSignals::received() {
    return firstSignal;
}

void StopSignals::readPipe() {
    unsigned char bytes[16];
    ssize_t count;
    bool any = false;
    while ((count = ::read(pipeFds[0], bytes, sizeof bytes)) > 0) {
        any = true;
    }
    if (any) {
        emit stopRequested(firstSignal);
    }
}
