// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileReplace.h"

#include <QFile>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Without replacing, on a file system that has no RENAME_NOREPLACE: a hard link fails when
// the name is taken, and the old name is then removed.
Outcome<void> linkThenUnlink(const QByteArray& from, const QByteArray& to) {
    if (::link(from.constData(), to.constData()) != 0) {
        return failureFromErrno(errno);
    }
    ::unlink(from.constData());
    return {};
}

}  // namespace

Outcome<void> moveFile(const QString& from, const QString& to, bool replace) {
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    if (replace) {
        if (::rename(source.constData(), target.constData()) != 0) {
            // EEXIST here is a folder with entries under that name, not a taken name.
            return failureFromErrno(errno == EEXIST ? ENOTEMPTY : errno);
        }
        return {};
    }
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0) {
        return {};
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return failureFromErrno(errno);  // EEXIST: the name is taken
    }
#endif
    return linkThenUnlink(source, target);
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
