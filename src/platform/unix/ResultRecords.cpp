// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ResultRecords.h"

#include "platform/FileDescriptor.h"

#include <QFile>
#include <QList>

#include <dirent.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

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

// The output folder itself, opened as a folder.
Outcome<FileDescriptor> openOutputFolder(const QString& outputFolder) {
    FileDescriptor folder(
        ::open(QFile::encodeName(outputFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.isOpen()) {
        return failureFromErrno(errno);
    }
    return folder;
}

// The hidden folder of the opened output folder `folder`, opened without following a link
// in its place; created first when `create` is set.
Outcome<FileDescriptor> openRecordFolderIn(int folder, bool create) {
    const QByteArray name = QFile::encodeName(recordFolderName());
    if (create && ::mkdirat(folder, name.constData(), 0755) != 0 && errno != EEXIST) {
        return failureFromErrno(errno);
    }
    FileDescriptor records(
        ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!records.isOpen()) {
        return openFailure(errno);
    }
    return records;
}

// The hidden folder of `outputFolder` (see openRecordFolderIn).
Outcome<FileDescriptor> openRecordFolder(const QString& outputFolder, bool create) {
    const Outcome<FileDescriptor> folder = openOutputFolder(outputFolder);
    if (!folder.ok()) {
        return folder.failure();
    }
    return openRecordFolderIn(folder->get(), create);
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

// A failure of reading an attribute: ERANGE says that it is larger than any record.
SystemFailure lengthFailure(int error) {
    return error == ERANGE ? notTrusted(QStringLiteral("the record is too large"))
                           : attributeFailure(error);
}

// The record file `name` of the opened hidden folder: only a regular file of the user's own,
// not too large, never through a link, never waiting on a FIFO.
Outcome<QByteArray> readRecordAt(int folder, const QByteArray& name) {
    const FileDescriptor file(
        ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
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

// The names of the finished record files in an opened hidden folder (not the ones being
// written, which have fresh names of their own).
QList<QByteArray> recordNames(int folder) {
    QList<QByteArray> names;
    FileDescriptor listed(::dup(folder));
    DIR* entries = listed.isOpen() ? ::fdopendir(listed.get()) : nullptr;
    if (!entries) {
        return names;
    }
    listed.release();  // closed with the listing
    ::rewinddir(entries);
    while (const dirent* entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        if (name.endsWith(".json") && !name.startsWith('.')) {
            names.append(name);
        }
    }
    ::closedir(entries);
    return names;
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
        return lengthFailure(errno);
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
    return readRecordAt(folder->get(), QFile::encodeName(recordName));
}

StampedResult::StampedResult(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    FileDescriptor file = openForReading(path, false);
    struct stat info {};
    const bool opened = file.isOpen() && ::fstat(file.get(), &info) == 0;
    if (!opened && ::lstat(name.constData(), &info) != 0) {
        info = {};
        info.st_uid = ::geteuid();  // nothing there: no one's file
    }
    // A group folder gives its files its own group: its members may write them.
    const bool groupMayWrite = (info.st_mode & S_IWGRP) != 0 && info.st_gid != ::getegid();
    const bool othersMayChange = (info.st_mode & S_IWOTH) != 0 || groupMayWrite;
    othersMayWrite_ = info.st_uid != ::geteuid() || (!S_ISLNK(info.st_mode) && othersMayChange);
    if (!opened || !S_ISREG(info.st_mode)) {
        return;
    }
    file_ = std::move(file);
    size_ = static_cast<qint64>(info.st_size);
    modifiedMs_ = qint64{info.st_mtim.tv_sec} * 1000 + info.st_mtim.tv_nsec / 1000000;
}

Outcome<QByteArray> StampedResult::readAttribute(const QString& name) const {
    if (!file_.isOpen()) {
        return notTrusted(QStringLiteral("no regular file is open"));
    }
    QByteArray buffer(kMaxRecordBytes, Qt::Uninitialized);
    const ssize_t length = ::fgetxattr(file_.get(), attributeName(name).constData(), buffer.data(),
                                       static_cast<size_t>(buffer.size()));
    if (length < 0) {
        return lengthFailure(errno);
    }
    buffer.truncate(static_cast<int>(length));
    return buffer;
}

int removeRecordFilesWithoutResult(
    const QString& outputFolder,
    const std::function<QString(const QString& recordName, const QByteArray& record)>&
        resultNameOf) {
    const Outcome<FileDescriptor> opened = openOutputFolder(outputFolder);
    if (!opened.ok()) {
        return 0;
    }
    const int folder = opened->get();
    const Outcome<FileDescriptor> records = openRecordFolderIn(folder, false);
    struct stat info {};
    // In a hidden folder of another user, names may be swapped under us: nothing is removed.
    if (!records.ok() || ::fstat(records->get(), &info) != 0 || info.st_uid != ::geteuid()) {
        return 0;
    }
    int removed = 0;
    for (const QByteArray& name : recordNames(records->get())) {
        const Outcome<QByteArray> record = readRecordAt(records->get(), name);
        if (!record.ok()) {
            continue;
        }
        const QByteArray result =
            QFile::encodeName(resultNameOf(QFile::decodeName(name), record.value()));
        if (result.isEmpty() || result.contains('/') || result == "." || result == "..") {
            continue;
        }
        struct stat resultInfo {};
        if (::fstatat(folder, result.constData(), &resultInfo, AT_SYMLINK_NOFOLLOW) != 0 &&
            errno == ENOENT && ::unlinkat(records->get(), name.constData(), 0) == 0) {
            ++removed;
        }
    }
    return removed;
}
