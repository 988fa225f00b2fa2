// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/paths/PathHelpers.h"

#include <QFileInfo>

namespace {

// Each separator that is followed by another takes the second with it, so a run only halves in one
// call: "a////b" gives "a//b", and "a///b" gives "a//b".
QString collapsePairs(const QString& text, QChar sep) {
    QString out;
    out.reserve(text.size());
    const int n = text.size();
    for (int i = 0; i < n; ++i) {
        out += text[i];
        if (text[i] == sep && i + 1 < n && text[i + 1] == sep) {
            ++i;  // one pass: the pair becomes one, the next character is not looked at again
        }
    }
    return out;
}

}  // namespace

QString fileNameFromPath(const QString& path, PathStyle style) {
    // Without a separator lastIndexOf gives -1, so mid(0) returns the whole path as the name.
    const qsizetype p = path.lastIndexOf(pathSeparator(style));
    return path.mid(p + 1);
}

QString folderFromPath(const QString& path, PathStyle style) {
    const qsizetype p = path.lastIndexOf(pathSeparator(style));
    return p < 0 ? QString() : path.left(p + 1);
}

QString removeFileExtension(const QString& name) {
    const qsizetype p = name.lastIndexOf(u'.');
    // Requiring the dot at index 1 or later keeps names like ".profile" whole, and a name without
    // any dot (index -1) comes back unchanged.
    return p >= 1 ? name.left(p) : name;
}

QString collapseDoubledSeparators(const QString& path, PathStyle style) {
    const QChar sep = pathSeparator(style);
    // In the Windows style a leading run of any length, even one backslash, is replaced by exactly
    // two before the rest is collapsed; so three leading backslashes become two.
    if (style == PathStyle::Posix || path.isEmpty() || path[0] != sep) {
        return collapsePairs(path, sep);
    }
    qsizetype k = 1;
    while (k < path.size() && path[k] == sep) {
        ++k;
    }
    return QString(2, sep) + collapsePairs(path.mid(k), sep);
}

bool folderExists(const QString& path) {
    // An empty path is answered false at once, without asking the file system.
    if (path.isEmpty()) {
        return false;
    }
    return QFileInfo(path).isDir();
}
