// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileReplace.h"

#include <QFile>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

QString errorText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

MoveOutcome failed(int error, QString* reason) {
    if (reason) {
        *reason = errorText(error);
    }
    return MoveOutcome::Failed;
}

// Without replacing, on a file system that has no RENAME_NOREPLACE: a hard link fails when
// the name is taken, and the old name is then removed.
MoveOutcome linkThenUnlink(const QByteArray& from, const QByteArray& to, QString* reason) {
    if (::link(from.constData(), to.constData()) != 0) {
        return errno == EEXIST ? MoveOutcome::NameTaken : failed(errno, reason);
    }
    ::unlink(from.constData());
    return MoveOutcome::Moved;
}

}  // namespace

MoveOutcome moveFile(const QString& from, const QString& to, bool replace, QString* reason) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (replace) {
        return ::rename(source.constData(), target.constData()) == 0 ? MoveOutcome::Moved
                                                                     : failed(errno, reason);
    }
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0) {
        return MoveOutcome::Moved;
    }
    if (errno == EEXIST) {
        return MoveOutcome::NameTaken;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return failed(errno, reason);
    }
#endif
    return linkThenUnlink(source, target, reason);
}

bool isWriteProtected(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) != 0) {
        return false;
    }
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return true;
    }
    return ::faccessat(AT_FDCWD, name.constData(), W_OK, AT_EACCESS) != 0 && errno == EACCES;
}
