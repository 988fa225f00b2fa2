// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/paths/PathIdentity.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <system_error>

std::filesystem::path fileSystemPath(const QString& path) {
#ifdef Q_OS_WIN
    // On Windows the wide string carries the UTF-16 name as it is; elsewhere QFile::encodeName
    // gives the bytes in the local file name encoding.
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString resolvedPath(const QString& path) {
    const QFileInfo info(path);
    // A missing file has no canonical path, so its folder's canonical path plus the name is tried,
    // then the cleaned absolute path, which leaves links unresolved.
    if (info.exists()) {
        return info.canonicalFilePath();
    }
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!folder.isEmpty()) {
        return QDir(folder).filePath(info.fileName());
    }
    return QDir::cleanPath(info.absoluteFilePath());
}

bool isSameFile(const QString& a, const QString& b) {
    if (a.isEmpty() || b.isEmpty()) {
        return false;
    }
    // Both calls share one error code; the equivalent() answer counts only when no error was set,
    // otherwise, and when either file is missing, the resolved path texts are compared,
    // case-insensitively on Windows.
    std::error_code error;
    const auto pa = fileSystemPath(a);
    const auto pb = fileSystemPath(b);
    if (std::filesystem::exists(pa, error) && std::filesystem::exists(pb, error)) {
        const bool same = std::filesystem::equivalent(pa, pb, error);
        if (!error) {
            return same;
        }
    }
#ifdef Q_OS_WIN
    return resolvedPath(a).compare(resolvedPath(b), Qt::CaseInsensitive) == 0;
#else
    return resolvedPath(a) == resolvedPath(b);
#endif
}
