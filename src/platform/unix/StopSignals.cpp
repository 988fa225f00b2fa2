#include "platform/StopSignals.h"

#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace {

int pipeFds[2] = {-1, -1};
volatile sig_atomic_t firstSignal = 0;
struct sigaction previousInt;
struct sigaction previousTerm;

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
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, &previousInt);
    ::sigaction(SIGTERM, &action, &previousTerm);
}

StopSignals::~StopSignals() {
    if (pipeFds[0] < 0) {
        return;
    }
    ::sigaction(SIGINT, &previousInt, nullptr);
    ::sigaction(SIGTERM, &previousTerm, nullptr);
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
