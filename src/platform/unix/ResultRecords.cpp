// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ResultRecords.h"

#include "platform/FileDescriptor.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace {

QByteArray attributeName(const QString& name) {
    return QByteArrayLiteral("user.") + name.toUtf8();
}

// A failure of the attribute calls: ENOTSUP (or ENOSYS) says that the file system keeps no
// attributes at all.
SystemFailure attributeFailure(int error) {
    SystemFailure failure = failureFromErrno(error);
    if (error == ENODATA) {
        failure.code = SystemError::NotFound;
    }
    return failure;
}

// A hidden folder or record that could not be opened: a link, a FIFO or another entry in
// its place is not trusted; a missing one is NotFound.
SystemFailure openFailure(int error) {
    if (error == ELOOP || error == ENOTDIR || error == ENXIO) {
        return notTrusted(systemErrorText(error));
    }
    return failureFromErrno(error);
}

// The hidden folder of `outputFolder`, opened without following a link in its place;
// created first when `create` is set.
Outcome<FileDescriptor> openRecordFolder(const QString& outputFolder, bool create) {
    const FileDescriptor folder(
        ::open(QFile::encodeName(outputFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) {
        return failureFromErrno(errno);
    }
    const QByteArray name = QFile::encodeName(recordFolderName());
    if (create && ::mkdirat(folder.get(), name.constData(), 0755) != 0 && errno != EEXIST) {
        return failureFromErrno(errno);
    }
    FileDescriptor records(
        ::openat(folder.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!records.isOpen()) {
        return openFailure(errno);
    }
    return records;
}

QByteArray freshName() {
    static std::mt19937_64 random(std::random_device{}());
    return QByteArrayLiteral(".new-") + QByteArray::number(quint64(random()), 36);
}

// Writes all of `value` to the file, then flushes it to the device.
Outcome<void> writeWhole(int fd, const QByteArray& value) {
    qint64 written = 0;
    while (written < value.size()) {
        const ssize_t n = retryInterrupted([&] {
            return ::write(fd, value.constData() + written,
                           static_cast<size_t>(value.size() - written));
        });
        if (n <= 0) {
            return failureFromErrno(n < 0 ? errno : EIO);
        }
        written += n;
    }
    if (::fsync(fd) != 0) {
        return failureFromErrno(errno);
    }
    return {};
}

// Reads the whole file of `size` bytes.
Outcome<QByteArray> readWhole(int fd, qint64 size) {
    QByteArray buffer(static_cast<int>(size), Qt::Uninitialized);
    qint64 got = 0;
    while (got < buffer.size()) {
        const ssize_t n = retryInterrupted([&] {
            return ::read(fd, buffer.data() + got, static_cast<size_t>(buffer.size() - got));
        });
        if (n < 0) {
            return failureFromErrno(errno);
        }
        if (n == 0) {
            return notTrusted(QStringLiteral("the record was cut short while it was read"));
        }
        got += n;
    }
    return buffer;
}

}  // namespace

QString recordFolderName() {
    return QStringLiteral(".tessarine-results");
}

Outcome<void> writeRecordAttribute(const QString& path, const QString& name,
                                   const QByteArray& value) {
    if (::lsetxattr(QFile::encodeName(path).constData(), attributeName(name).constData(),
                    value.constData(), static_cast<size_t>(value.size()), 0) != 0) {
        return attributeFailure(errno);
    }
    return {};
}

Outcome<QByteArray> readRecordAttribute(const QString& path, const QString& name) {
    const QByteArray file = QFile::encodeName(path);
    QByteArray buffer(kMaxRecordBytes, Qt::Uninitialized);
    const ssize_t length = ::lgetxattr(file.constData(), attributeName(name).constData(),
                                       buffer.data(), static_cast<size_t>(buffer.size()));
    if (length < 0) {
        return errno == ERANGE ? notTrusted(QStringLiteral("the record is too large"))
                               : attributeFailure(errno);
    }
    buffer.truncate(static_cast<int>(length));
    return buffer;
}

Outcome<void> writeRecordFile(const QString& outputFolder, const QString& recordName,
                              const QByteArray& value) {
    const Outcome<FileDescriptor> folder = openRecordFolder(outputFolder, true);
    if (!folder.ok()) {
        return folder.failure();
    }
    const int folderFd = folder->get();
    const QByteArray temporary = freshName();
    const FileDescriptor file(::openat(folderFd, temporary.constData(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file.isOpen()) {
        return failureFromErrno(errno);
    }
    Outcome<void> done = writeWhole(file.get(), value);
    if (done.ok() && ::renameat(folderFd, temporary.constData(), folderFd,
                                QFile::encodeName(recordName).constData()) != 0) {
        done = failureFromErrno(errno);
    }
    if (!done.ok()) {
        ::unlinkat(folderFd, temporary.constData(), 0);
    }
    return done;
}

Outcome<QByteArray> readRecordFile(const QString& outputFolder, const QString& recordName) {
    const Outcome<FileDescriptor> folder = openRecordFolder(outputFolder, false);
    if (!folder.ok()) {
        return folder.failure();
    }
    const FileDescriptor file(::openat(folder->get(), QFile::encodeName(recordName).constData(),
                                       O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.isOpen()) {
        return openFailure(errno);
    }
    struct stat info {};
    if (::fstat(file.get(), &info) != 0) {
        return failureFromErrno(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return notTrusted(QStringLiteral("the record is not a regular file"));
    }
    if (info.st_uid != ::geteuid()) {
        return notTrusted(QStringLiteral("the record belongs to another user"));
    }
    if (info.st_size > kMaxRecordBytes) {
        return notTrusted(QStringLiteral("the record is too large"));
    }
    return readWhole(file.get(), info.st_size);
}
