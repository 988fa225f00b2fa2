// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/documents/ReaderProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {

// Resolved against the executable's folder and then cleaned, so a reader in /x/bin finds
// /x/libexec/tessarine-studio/tessarine-studio-reader under any prefix.
const char kInstalledFolder[] = "../libexec/tessarine-studio";

// A function-local static, made on first use; empty means no reader was named and the folders are
// searched on each call.
QString& chosenReader() {
    static QString program;
    return program;
}

}  // namespace

QString readerProgramName() {
#ifdef Q_OS_WIN
    return QStringLiteral("tessarine-studio-reader.exe");
#else
    return QStringLiteral("tessarine-studio-reader");
#endif
}

QString readerProgramFor(const QString& executableFolder) {
    const QDir folder(executableFolder);
    const QString beside = QDir::cleanPath(folder.filePath(readerProgramName()));
    // isFile follows a link and passes over a folder, FIFO or device of that name.
    if (QFileInfo(beside).isFile()) {
        return beside;
    }
    const QString installed = QDir::cleanPath(
        folder.filePath(QString::fromLatin1(kInstalledFolder) + u'/' + readerProgramName()));
    // When neither exists, the path beside the executable is still returned, so the start failure
    // names a place that was looked in.
    return QFileInfo(installed).isFile() ? installed : beside;
}

QString runningReaderProgram() {
    const QString& chosen = chosenReader();
    return chosen.isEmpty() ? readerProgramFor(QCoreApplication::applicationDirPath()) : chosen;
}

void useReaderProgram(const QString& program) {
    chosenReader() = program;
}
