#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// What the program reads from its folder; any one of them marks the folder as its own.
const char* const kProgramFiles[] = {"Samples", "HAND-M.CUR", "drag.ico", "pdf2djvu", "x/o.cjs"};

const char kInstalledFolder[] = "../share/tessarine-studio";

bool holdsProgramFiles(const QDir& folder) {
    for (const char* name : kProgramFiles) {
        if (QFileInfo::exists(folder.filePath(QString::fromLatin1(name)))) {
            return true;
        }
    }
    return false;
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
