// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AppendFile.h"

#include "platform/StopSignals.h"

#include <QFile>
#include <QSet>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// How long a stream may take to accept more once a stop signal has come.
constexpr int kStopWaitMs = 1000;

QString errorText(int number) {
    return QString::fromLocal8Bit(std::strerror(number));
}

FileIdentity identityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Descriptors given up after a stop signal.
QSet<int>& givenUp() {
    static QSet<int> set;
    return set;
}

bool writableSoon(int fd) {
    pollfd entry{fd, POLLOUT, 0};
    int ready;
    do {
        ready = ::poll(&entry, 1, kStopWaitMs);
    } while (ready < 0 && errno == EINTR);
    return ready > 0 && (entry.revents & POLLOUT) != 0;
}

}  // namespace

std::optional<FileIdentity> fileIdentity(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return std::nullopt;
    }
    return identityOf(st);
}

std::optional<FileIdentity> openFileIdentity(int fd) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return std::nullopt;
    }
    return identityOf(st);
}

int openRegularFileForAppending(const QString& path, QString* error) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0) {
        // ENXIO: a FIFO that nobody reads, or a device that is not there.
        *error = errno == ENXIO ? QStringLiteral("not a regular file") : errorText(errno);
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = QStringLiteral("not a regular file");
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);  // writes to the file may wait again
    return fd;
}

void closeFile(int fd) {
    if (fd >= 0) {
        ::close(fd);
    }
}

bool writeAll(int fd, const QByteArray& bytes, QString* error) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        if (StopSignals::received() != 0 && (givenUp().contains(fd) || !writableSoon(fd))) {
            givenUp().insert(fd);
            if (error) {
                *error = QStringLiteral("the output was not read");
            }
            return false;
        }
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;  // a stop signal: the check above decides
            }
            if (errno == EAGAIN && writableSoon(fd)) {
                continue;
            }
            if (error) {
                *error = errorText(errno);
            }
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

bool writeToStream(std::FILE* stream, const QByteArray& bytes) {
    std::fflush(stream);
    const int fd = ::fileno(stream);
    if (fd < 0) {
        return std::fwrite(bytes.constData(), 1, bytes.size(), stream) ==
                   static_cast<size_t>(bytes.size()) &&
               std::fflush(stream) == 0;
    }
    return writeAll(fd, bytes);
}
