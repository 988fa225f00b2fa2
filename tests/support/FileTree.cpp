// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FileTree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// Auto-remove makes the temporary folder, with everything made below it, go away when the tree is
// destroyed.
FileTree::FileTree() {
    dir_.setAutoRemove(true);
}

// Joins with '/', so "a/b.pdf" becomes "<root>/a/b.pdf"; the empty text gives the root itself,
// with no trailing slash.
QString FileTree::path(const QString& relative) const {
    return relative.isEmpty() ? dir_.path() : dir_.path() + u'/' + relative;
}

// Every missing parent folder is made first; opening WriteOnly replaces any earlier content, and
// the full path is returned either way.
QString FileTree::file(const QString& relative, const QByteArray& content) {
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).path());
    QFile out(full);
    if (out.open(QIODevice::WriteOnly)) {
        out.write(content);
    }
    return full;
}

QString FileTree::folder(const QString& relative) {
    const QString full = path(relative);
    QDir().mkpath(full);
    return full;
}

// Both names go through path(), so the link stores the absolute path of the target.
QString FileTree::link(const QString& relative, const QString& target) {
    const QString full = path(relative);
    QDir().mkpath(QFileInfo(full).path());
    QFile::link(path(target), full);
    return full;
}

// A folder goes with everything below it; any other entry is removed as a file.
void FileTree::remove(const QString& relative) {
    const QString full = path(relative);
    if (QFileInfo(full).isDir()) {
        QDir(full).removeRecursively();
    } else {
        QFile::remove(full);
    }
}

// Keeps the order of `relatives`, one full path each.
QStringList FileTree::paths(const QStringList& relatives) const {
    QStringList out;
    for (const QString& relative : relatives) {
        out << path(relative);
    }
    return out;
}
