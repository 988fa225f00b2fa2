// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

RegularFile::RegularFile(const QString& path) : path_(path) {
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK: a FIFO opens at once instead of waiting for a writer; it is then refused.
    int fd;
    do {
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return;
    }
    handle_ = fd;
    size_ = static_cast<qint64>(info.st_size);
}

RegularFile::~RegularFile() {
    if (handle_ >= 0) {
        ::close(handle_);
    }
}

qint64 RegularFile::readAt(qint64 offset, char* buffer, qint64 length) const {
    if (handle_ < 0 || offset < 0 || length < 0) {
        return -1;
    }
    qint64 done = 0;
    while (done < length) {
        const ssize_t got = ::pread(handle_, buffer + done, static_cast<size_t>(length - done),
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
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

QString RegularFile::pathOfOpenFile() const {
    if (handle_ < 0) {
        return QString();
    }
#ifdef Q_OS_LINUX
    const QString own = QStringLiteral("/proc/self/fd/%1").arg(handle_);
    if (QFile::exists(own)) {
        return own;
    }
#endif
    return path_;
}
