// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ResultStamps.h"

#include <QFile>
#include <QList>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace {

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// A null `reason` is allowed. The result is always Failed, so callers can write `return
// failed(errno, reason)`.
StampOutcome failed(int error, QString* reason) {
    if (reason) {
        *reason = errorText(error);
    }
    return StampOutcome::Failed;
}

// Extended attribute names need a namespace prefix; "user." is the namespace an unprivileged
// process may set on its own regular files. For example, name "x" becomes "user.x".
QByteArray attributeName(const QString& name) {
    return QByteArrayLiteral("user.") + name.toUtf8();
}

// ENOTSUP and EOPNOTSUPP are both tested because some platforms give them different values; ENOSYS
// means the attribute calls are not available at all.
bool isUnsupported(int error) {
    return error == ENOTSUP || error == EOPNOTSUPP || error == ENOSYS;
}

// A descriptor that closes itself.
class Fd {
public:
    // Takes ownership of `fd`, where -1 means none. Copying is deleted so each descriptor is
    // closed exactly once.
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }

private:
    int fd_;
};

// The hidden folder of `outputFolder`, opened without following a link in its place;
// created first when `create` is set.
int openStampFolder(const QString& outputFolder, bool create, int* error) {
    // The output folder's descriptor is closed on return. The returned descriptor of the hidden
    // folder stays valid and is owned by the caller. `error` is set only when -1 is returned.
    const Fd folder(
        ::open(QFile::encodeName(outputFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.ok()) {
        *error = errno;
        return -1;
    }
    const QByteArray name = QFile::encodeName(stampFolderName());
    // EEXIST is accepted so an existing folder is reused. If a file or link has that name instead,
    // the openat below fails with ENOTDIR or ELOOP.
    if (create && ::mkdirat(folder.get(), name.constData(), 0755) != 0 && errno != EEXIST) {
        *error = errno;
        return -1;
    }
    const int fd =
        ::openat(folder.get(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
    }
    return fd;
}

// The leading dot keeps recordNames from listing a file that is still being written. The generator
// is seeded once per process, and the O_CREAT|O_EXCL open at the use site refuses a name that
// already exists.
QByteArray freshName() {
    static std::mt19937_64 random(std::random_device{}());
    return QByteArrayLiteral(".new-") + QByteArray::number(quint64(random()), 36);
}

// ENODATA means the attribute is absent. ERANGE means the value is larger than the kMaxStampBytes
// buffer, so it is refused rather than read in part.
StampOutcome attributeError(int error) {
    if (error == ENODATA) {
        return StampOutcome::Missing;
    }
    if (error == ERANGE) {
        return StampOutcome::Refused;
    }
    return isUnsupported(error) ? StampOutcome::Unsupported : StampOutcome::Failed;
}

// The record file `name` of the opened hidden folder: only a regular file of the user's own,
// not too large, never through a link, never waiting on a FIFO.
StampOutcome readRecordAt(int folder, const QByteArray& name, QByteArray* value) {
    // O_NONBLOCK stops the open from waiting for a writer on a FIFO, and O_NOFOLLOW makes a link
    // fail with ELOOP. Only ENOENT counts as Missing; every other open failure is Refused.
    const Fd file(
        ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file.ok()) {
        return errno == ENOENT ? StampOutcome::Missing : StampOutcome::Refused;
    }
    struct stat info {};
    // The checks use the opened descriptor, so the file that is checked is the same file that is
    // read, whatever the name points to later.
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        info.st_size > kMaxStampBytes) {
        return StampOutcome::Refused;
    }
    QByteArray buffer(static_cast<int>(info.st_size), Qt::Uninitialized);
    qint64 got = 0;
    while (got < buffer.size()) {
        const ssize_t n =
            ::read(file.get(), buffer.data() + got, static_cast<size_t>(buffer.size() - got));
        // An interrupted read is retried. A zero return before the buffer is full means the file
        // shrank after fstat, and that is reported as Failed.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return StampOutcome::Failed;
        }
        got += n;
    }
    *value = buffer;
    return StampOutcome::Done;
}

// The names of the finished record files in an opened hidden folder (not the ones being
// written, which have fresh names of their own).
QList<QByteArray> recordNames(int folder) {
    QList<QByteArray> names;
    // The descriptor is duplicated because closedir also closes the one fdopendir took, and the
    // caller's folder must stay open. The duplicate shares the file offset, so rewinddir is needed
    // to list from the start.
    const int listed = ::dup(folder);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0) {
            ::close(listed);
        }
        return names;
    }
    ::rewinddir(entries);
    while (const dirent* entry = ::readdir(entries)) {
        const QByteArray name(entry->d_name);
        // This skips ".", "..", every other dot-name and the ".new-" temporaries.
        if (name.endsWith(".json") && !name.startsWith('.')) {
            names.append(name);
        }
    }
    ::closedir(entries);
    return names;
}

}  // namespace

QString stampFolderName() {
    return QStringLiteral(".tessarine-results");
}

// lsetxattr acts on a link itself rather than its target, and flags 0 create or replace the
// attribute. `reason` is filled only for Failed, not for Unsupported.
StampOutcome writeStampAttribute(const QString& path, const QString& name, const QByteArray& value,
                                 QString* reason) {
    if (::lsetxattr(QFile::encodeName(path).constData(), attributeName(name).constData(),
                    value.constData(), static_cast<size_t>(value.size()), 0) == 0) {
        return StampOutcome::Done;
    }
    return isUnsupported(errno) ? StampOutcome::Unsupported : failed(errno, reason);
}

// On success `value` holds exactly `length` bytes; on any failure it is left untouched.
StampOutcome readStampAttribute(const QString& path, const QString& name, QByteArray* value) {
    const QByteArray file = QFile::encodeName(path);
    QByteArray buffer(kMaxStampBytes, Qt::Uninitialized);
    const ssize_t length = ::lgetxattr(file.constData(), attributeName(name).constData(),
                                       buffer.data(), static_cast<size_t>(buffer.size()));
    if (length < 0) {
        return attributeError(errno);
    }
    buffer.truncate(static_cast<int>(length));
    *value = buffer;
    return StampOutcome::Done;
}

// The record is written under a temporary name, flushed with fsync, then renamed into place. A
// reader therefore sees the old record or the complete new one, never a partial one. ELOOP or
// ENOTDIR means something other than a folder sits in the hidden folder's place, and that gives
// Refused without a reason.
StampOutcome writeStampFile(const QString& outputFolder, const QString& recordName,
                            const QByteArray& value, QString* reason) {
    int error = 0;
    const Fd folder(openStampFolder(outputFolder, true, &error));
    if (!folder.ok()) {
        return error == ELOOP || error == ENOTDIR ? StampOutcome::Refused : failed(error, reason);
    }
    const QByteArray temporary = freshName();
    const Fd file(::openat(folder.get(), temporary.constData(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file.ok()) {
        return failed(errno, reason);
    }
    qint64 written = 0;
    while (written < value.size()) {
        const ssize_t n = ::write(file.get(), value.constData() + written,
                                  static_cast<size_t>(value.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            // A write that returns 0 for a nonzero count is reported as EIO. errno is saved before
            // unlinkat, which could overwrite it.
            const int writeError = n < 0 ? errno : EIO;
            ::unlinkat(folder.get(), temporary.constData(), 0);
            return failed(writeError, reason);
        }
        written += n;
    }
    if (::fsync(file.get()) != 0 || ::renameat(folder.get(), temporary.constData(), folder.get(),
                                               QFile::encodeName(recordName).constData()) != 0) {
        // Both fsync and renameat leave errno, which is saved before unlinkat runs.
        const int moveError = errno;
        ::unlinkat(folder.get(), temporary.constData(), 0);
        return failed(moveError, reason);
    }
    return StampOutcome::Done;
}

StampOutcome readStampFile(const QString& outputFolder, const QString& recordName,
                           QByteArray* value) {
    int error = 0;
    const Fd folder(openStampFolder(outputFolder, false, &error));
    if (!folder.ok()) {
        // ENOENT from either the output folder or the hidden folder gives Missing; any other
        // failure, including a link in the folder's place, gives Refused.
        return error == ENOENT ? StampOutcome::Missing : StampOutcome::Refused;
    }
    return readRecordAt(folder.get(), QFile::encodeName(recordName), value);
}

// Example of the group rule: for a file with mode 0664 whose group differs from the process's
// effective group, groupMayWrite is true, so othersMayWrite_ is true. If the group is the
// process's own, the group bit is ignored. A link fails to open because of O_NOFOLLOW, and lstat
// then describes the link: its mode bits are ignored and only its owner counts.
StampedResult::StampedResult(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    int fd = -1;
    do {
        // O_NOCTTY stops a terminal from becoming the controlling terminal. An open interrupted by
        // a signal is retried.
        fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    struct stat info {};
    const bool opened = fd >= 0 && ::fstat(fd, &info) == 0;
    // If the path cannot be opened, lstat still supplies its owner and mode for the write check.
    if (!opened && ::lstat(name.constData(), &info) != 0) {
        info = {};
        info.st_uid = ::geteuid();  // nothing there: no one's file
    }
    // A group folder gives its files its own group: its members may write them.
    const bool groupMayWrite = (info.st_mode & S_IWGRP) != 0 && info.st_gid != ::getegid();
    const bool othersMayChange = (info.st_mode & S_IWOTH) != 0 || groupMayWrite;
    othersMayWrite_ = info.st_uid != ::geteuid() || (!S_ISLNK(info.st_mode) && othersMayChange);
    // Anything that is not a regular file is closed here, and handle_ is not assigned.
    if (!opened || !S_ISREG(info.st_mode)) {
        if (fd >= 0) {
            ::close(fd);
        }
        return;
    }
    handle_ = fd;
    size_ = static_cast<qint64>(info.st_size);
    // Example: tv_sec 12 and tv_nsec 345678901 give 12 * 1000 + 345 = 12345 ms.
    modifiedMs_ = qint64{info.st_mtim.tv_sec} * 1000 + info.st_mtim.tv_nsec / 1000000;
}

StampedResult::~StampedResult() {
    if (handle_ >= 0) {
        ::close(handle_);
    }
}

// fgetxattr reads from the descriptor that was opened and checked, so a file swapped in at the
// path later is not consulted.
StampOutcome StampedResult::readAttribute(const QString& name, QByteArray* value) const {
    if (handle_ < 0) {
        return StampOutcome::Failed;
    }
    QByteArray buffer(kMaxStampBytes, Qt::Uninitialized);
    const ssize_t length = ::fgetxattr(handle_, attributeName(name).constData(), buffer.data(),
                                       static_cast<size_t>(buffer.size()));
    if (length < 0) {
        return attributeError(errno);
    }
    buffer.truncate(static_cast<int>(length));
    *value = buffer;
    return StampOutcome::Done;
}

// pread leaves the file offset unchanged, and the loop continues until `length` bytes are read or
// end of file is reached. Example: for a 10-byte file with offset 8 and length 5, the first pread
// returns 2 and the next returns 0, so the result is 2.
qint64 StampedResult::readAt(qint64 offset, char* buffer, qint64 length) const {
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

// A record that cannot be read is kept. A result name that is empty, ".", ".." or contains '/' is
// skipped, so only an entry directly in the output folder is ever tested. The return value is the
// number of records removed.
int removeStampFilesWithoutResult(
    const QString& outputFolder,
    const std::function<QString(const QString& recordName, const QByteArray& record)>&
        resultNameOf) {
    const Fd folder(
        ::open(QFile::encodeName(outputFolder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder.ok()) {
        return 0;
    }
    // The hidden folder is never created here; if it is missing, the result is 0.
    const Fd stamps(::openat(folder.get(), QFile::encodeName(stampFolderName()).constData(),
                             O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    // In a hidden folder of another user, names may be swapped under us: nothing is removed.
    if (!stamps.ok() || ::fstat(stamps.get(), &info) != 0 || info.st_uid != ::geteuid()) {
        return 0;
    }
    int removed = 0;
    for (const QByteArray& name : recordNames(stamps.get())) {
        QByteArray record;
        if (readRecordAt(stamps.get(), name, &record) != StampOutcome::Done) {
            continue;
        }
        const QByteArray result = QFile::encodeName(resultNameOf(QFile::decodeName(name), record));
        if (result.isEmpty() || result.contains('/') || result == "." || result == "..") {
            continue;
        }
        struct stat resultInfo {};
        // AT_SYMLINK_NOFOLLOW makes a dangling link count as an existing result. Only ENOENT leads
        // to removal, so any other stat error keeps the record.
        if (::fstatat(folder.get(), result.constData(), &resultInfo, AT_SYMLINK_NOFOLLOW) != 0 &&
            errno == ENOENT && ::unlinkat(stamps.get(), name.constData(), 0) == 0) {
            ++removed;
        }
    }
    return removed;
}
