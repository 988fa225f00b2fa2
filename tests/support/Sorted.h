// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDir>
#include <QDirIterator>
#include <QStringList>

// The list in ascending order (case-sensitive, by UTF-16 code units), for comparing
// listings whose order the system picks.
inline QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// Every entry below the folder (links not followed), relative, in order.
inline QStringList listing(const QString& folder) {
    QStringList entries;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        entries << QDir(folder).relativeFilePath(it.next());
    }
    return sorted(entries);
}
