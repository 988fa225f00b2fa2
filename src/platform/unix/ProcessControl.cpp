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
#include <optional>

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

namespace {

const QString& hugePagesSetting() {
    static const QString name = QStringLiteral("glibc.malloc.hugetlb");
    return name;
}

// The value of the large-pages setting among "name=value" settings joined by ':' (the last
// one named counts); nothing when none names it.
std::optional<QString> hugePagesValue(const QString& tunables) {
    std::optional<QString> value;
    for (const QString& setting : tunables.split(u':', Qt::SkipEmptyParts)) {
        if (setting.section(u'=', 0, 0) == hugePagesSetting()) {
            value = setting.section(u'=', 1);
        }
    }
    return value;
}

}  // namespace

QString converterMemoryTunables(const QString& inherited) {
#ifdef Q_OS_LINUX
    // The user's own choice of the setting wins.
    if (hugePagesValue(inherited)) {
        return inherited;
    }
    const QString ours = hugePagesSetting() + QStringLiteral("=1");
    return inherited.isEmpty() ? ours : inherited + u':' + ours;
#else
    return inherited;
#endif
}

bool tunablesChooseLargePages(const QString& tunables) {
    const std::optional<QString> value = hugePagesValue(tunables);
    return value == QLatin1String("1") || value == QLatin1String("2");
}

bool converterGetsLargePages() {
#ifdef Q_OS_LINUX
    // "always [madvise] never": the mode in brackets is the one in force.
    QFile modes(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!modes.open(QIODevice::ReadOnly)) {
        return false;
    }
    const QByteArray mode = modes.read(256);
    const bool offered = mode.contains("[always]") || mode.contains("[madvise]");
    return offered && tunablesChooseLargePages(
                          converterMemoryTunables(qEnvironmentVariable("GLIBC_TUNABLES")));
#else
    return false;
#endif
}
