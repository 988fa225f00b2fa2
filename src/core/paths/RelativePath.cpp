// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/paths/RelativePath.h"

#include <QDir>

#include <algorithm>

namespace {

QString cleanAbsolute(const QString& path) {
    return QDir::cleanPath(QDir::current().absoluteFilePath(QDir::fromNativeSeparators(path)));
}

QString fileName(const QString& cleanPath) {
    return cleanPath.mid(cleanPath.lastIndexOf(u'/') + 1);
}

}  // namespace

QString relativePathUnder(const QString& folder, const QString& path) {
    QString prefix = cleanAbsolute(folder);
    if (!prefix.endsWith(u'/')) {
        prefix += u'/';  // a root ends in one already
    }
    const QString file = cleanAbsolute(path);
#ifdef Q_OS_WIN
    const Qt::CaseSensitivity sensitivity = Qt::CaseInsensitive;
#else
    const Qt::CaseSensitivity sensitivity = Qt::CaseSensitive;
#endif
    if (file.size() > prefix.size() && file.startsWith(prefix, sensitivity)) {
        return file.mid(prefix.size());
    }
    return fileName(file);
}

bool comesFirstInScan(const QString& a, const QString& b) {
    const qsizetype depthA = a.count(u'/');
    const qsizetype depthB = b.count(u'/');
    if (depthA != depthB) {
        return depthA < depthB;
    }
    // With as many folder steps on both sides, comparing folder by folder is comparing the
    // texts with the separator below every other character.
    const auto rank = [](QChar c) { return c == u'/' ? 0 : static_cast<int>(c.unicode()) + 1; };
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        if (a[i] != b[i]) {
            return rank(a[i]) < rank(b[i]);
        }
    }
    return a.size() < b.size();
}
