// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/RegularFile.h"

#include "platform/SystemFailure.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <utility>

// Keeps the descriptor and size only when the opened entry is a regular file; for anything else,
// or on a failed open or fstat, file_ stays unopened.
RegularFile::RegularFile(const QString& path) : path_(path) {
    // A FIFO opens at once instead of waiting for a writer; it is then refused.
    FileDescriptor file = openForReading(path, true);
    struct stat info {};
    if (!file.isOpen() || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return;
    }
    file_ = std::move(file);
    size_ = static_cast<qint64>(info.st_size);
}

qint64 RegularFile::readAt(qint64 offset, char* buffer, qint64 length) const {
    return file_.readAt(offset, buffer, length);
}

QString RegularFile::pathOfOpenFile() const {
    if (!file_.isOpen()) {
        return QString();
    }
#ifdef Q_OS_LINUX
    // On Linux this link leads to the very file opened here, even if the path has since been
    // renamed or replaced, so a later open by name reaches the file that was checked.
    const QString own = QStringLiteral("/proc/self/fd/%1").arg(file_.get());
    if (QFile::exists(own)) {
        return own;
    }
#endif
    return path_;
}
