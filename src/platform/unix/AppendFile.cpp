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

namespace {

// How long a stream may take to accept more once a stop signal has come.
constexpr int kStopWaitMs = 1000;

// The device and inode pair that fileIdentity and openFileIdentity both give, so an identity taken
// from a path and one taken from an open descriptor can be compared.
FileIdentity identityOf(const struct stat& st) {
    return {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
}

// Descriptors given up after a stop signal.
QSet<int>& givenUp() {
    // A function-local static shared by every writeAll call. Once a descriptor is in it, a later
    // write after a stop signal fails at once instead of waiting another kStopWaitMs.
    static QSet<int> set;
    return set;
}

bool writableSoon(int fd) {
    pollfd entry{fd, POLLOUT, 0};
    // Gives true only when poll reports POLLOUT within kStopWaitMs. A timeout (0), an error (-1),
    // or revents holding only POLLHUP or POLLERR all give false.
    const int ready = retryInterrupted([&entry] { return ::poll(&entry, 1, kStopWaitMs); });
    return ready > 0 && (entry.revents & POLLOUT) != 0;
}

}  // namespace

std::optional<FileIdentity> fileIdentity(const QString& path) {
    struct stat st {};
    // An empty path gives nothing without asking the system. stat follows links, so the identity
    // is that of the link's target.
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

Outcome<FileDescriptor> openRegularFileForAppending(const QString& path) {
    // O_NONBLOCK makes opening a FIFO with no reader fail with ENXIO instead of waiting for one.
    // O_NOCTTY keeps a terminal opened here from becoming the controlling terminal.
    FileDescriptor file(::open(QFile::encodeName(path).constData(),
                               O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                               0666));
    if (!file.isOpen()) {
        // ENXIO: a FIFO that nobody reads, or a device that is not there.
        return errno == ENXIO ? notTrusted(QStringLiteral("not a regular file"))
                              : failureFromErrno(errno);
    }
    struct stat st {};
    // A FIFO that has a reader, or a device, opens without error. fstat on the opened descriptor
    // turns away anything but a regular file, and it checks the very entry that was opened.
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return notTrusted(QStringLiteral("not a regular file"));
    }
    ::fcntl(file.get(), F_SETFL, O_WRONLY | O_APPEND);  // writes to the file may wait again
    return file;
}

Outcome<void> writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        // Without a stop signal there is no check. After one, a descriptor already given up fails
        // at once; any other gets up to one second to accept more, and is given up if it does not.
        if (StopSignals::received() != 0 && (givenUp().contains(fd) || !writableSoon(fd))) {
            givenUp().insert(fd);
            // The number is 0 because the program itself gave up; the system reported no failure.
            return SystemFailure{SystemError::Other, QStringLiteral("the output was not read"), 0};
        }
        const ssize_t written = ::write(fd, data, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;  // a stop signal: the check above decides
            }
            // EAGAIN comes from a descriptor left non-blocking. The write waits up to kStopWaitMs
            // for room and fails with EAGAIN if none comes.
            if (errno == EAGAIN && writableSoon(fd)) {
                continue;
            }
            return failureFromErrno(errno);
        }
        // A short write moves on by what was taken. For example, with 10000 bytes, a write of 4096
        // leaves 5904, and the next write starts 4096 bytes in.
        data += written;
        left -= written;
    }
    return {};
}

bool writeToStream(std::FILE* stream, const QByteArray& bytes) {
    // Bytes still buffered by stdio are flushed first, so they reach the descriptor before the
    // bytes written to it directly.
    std::fflush(stream);
    const int fd = ::fileno(stream);
    // fileno gives -1 for a stream with no descriptor behind it; such a stream is written through
    // stdio only.
    if (fd < 0) {
        return std::fwrite(bytes.constData(), 1, bytes.size(), stream) ==
                   static_cast<size_t>(bytes.size()) &&
               std::fflush(stream) == 0;
    }
    return writeAll(fd, bytes).ok();
}
