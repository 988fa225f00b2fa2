// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProcessControl.h"

#include <QFile>
#include <QProcess>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#endif

#include <array>
#include <cerrno>

namespace {

// Descriptors QProcess holds at once while it starts a converter: null input and output,
// the error output's pipe, its start-up pipe and the process descriptor; one spare.
constexpr int kDescriptorsForAStart = 8;

}  // namespace

void prepareConverterProcess(QProcess& process) {
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] {
        // Runs in the child between fork and exec: only async-signal-safe calls.
        ::setpgid(0, 0);
#ifdef Q_OS_LINUX
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The program may have ended before the line above took effect.
        if (::getppid() != parent) {
            ::_exit(127);
        }
#else
        (void)parent;
#endif
    });
}

void askProcessGroupToEnd(qint64 pid) {
    if (pid > 0) {
        ::kill(-static_cast<pid_t>(pid), SIGTERM);
    }
}

void killProcessGroup(qint64 pid) {
    if (pid > 0) {
        ::kill(-static_cast<pid_t>(pid), SIGKILL);
    }
}

bool isProcessRunning(qint64 pid) {
    if (pid <= 0) {
        return false;
    }
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

QString descriptorShortage() {
    std::array<int, kDescriptorsForAStart> fds;
    fds.fill(-1);
    int failure = 0;
    for (int& fd : fds) {
        fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            failure = errno;
            break;
        }
    }
    for (int fd : fds) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    return isResourceShortage(failure) ? systemErrorText(failure) : QString();
}

bool systemOffersLargePages() {
#ifdef Q_OS_LINUX
    // "always [madvise] never": the mode in brackets is the one in force.
    QFile modes(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!modes.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray mode = modes.read(256);
    return mode.contains("[always]") || mode.contains("[madvise]");
#else
    return false;
#endif
}
