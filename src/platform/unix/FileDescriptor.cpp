// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileDescriptor.h"

#include "platform/SystemFailure.h"

#include <QFile>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

// Any negative value counts as no descriptor. The old descriptor is closed before the new one is
// taken.
void FileDescriptor::reset(int fd) {
    if (fd_ >= 0) {
        ::close(fd_);  // not retried on EINTR: Linux has closed the descriptor already
    }
    fd_ = fd;
}

// Reads without moving the file position, looping because pread may return less than asked. The
// count falls short only at end of file; for example, a 100-byte file read at 90 for 20 gives 10.
// Any error gives -1, even after some bytes were read.
qint64 FileDescriptor::readAt(qint64 offset, char* buffer, qint64 length) const {
    if (fd_ < 0 || offset < 0 || length < 0) {
        return -1;
    }
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = retryInterrupted([&] {
            return ::pread(fd_, buffer + done, static_cast<size_t>(length - done),
                           static_cast<off_t>(offset + done));
        });
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

FileDescriptor openForReading(const QString& path, bool followLink) {
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK keeps a FIFO from blocking the open. O_NOFOLLOW makes the open fail when the last
    // name is a symbolic link.
    const int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY | (followLink ? 0 : O_NOFOLLOW);
    return FileDescriptor(retryInterrupted([&] { return ::open(name.constData(), flags); }));
}
