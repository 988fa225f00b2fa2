// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProgramFolder.h"

#include "core/converter/ConverterLocator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// What the program reads from its folder; any one of them marks the folder as its own. The
// shipped converter counts only inside its sub-folder: a system's pdf2djvu may well lie
// beside an installed executable (/usr/bin).
const char* const kProgramFiles[] = {"Samples", "HAND-M.CUR", "drag.ico", "x/o.cjs"};

const char kInstalledFolder[] = "../share/tessarine-studio";

bool holdsProgramFiles(const QDir& folder) {
    for (const char* name : kProgramFiles) {
        if (QFileInfo::exists(folder.filePath(QString::fromLatin1(name)))) {
            return true;
        }
    }
    return QFileInfo(bundledConverterPath(folder.path())).isFile();
}

}  // namespace

QString programFolderFor(const QString& executableFolder) {
    const QDir beside(executableFolder);
    QString folder = QDir::cleanPath(executableFolder);
    if (!holdsProgramFiles(beside)) {
        const QString installed =
            QDir::cleanPath(beside.filePath(QString::fromLatin1(kInstalledFolder)));
        if (QFileInfo(installed).isDir()) {
            folder = installed;
        }
    }
    return QDir::toNativeSeparators(folder);
}

QString runningProgramFolder() {
    return programFolderFor(QCoreApplication::applicationDirPath());
}
