// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/converter/ConverterLocator.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kConverterName = QStringLiteral("pdf2djvu");

}  // namespace

// For a program folder /opt/app on Linux this gives /opt/app/pdf2djvu/pdf2djvu. The path is built
// whether or not the file exists.
QString bundledConverterPath(const QString& programFolder) {
#ifdef Q_OS_WIN
    const QString relative = QStringLiteral("pdf2djvu/pdf2djvu.exe");
#else
    const QString relative = QStringLiteral("pdf2djvu/pdf2djvu");
#endif
    return QDir::toNativeSeparators(QDir(programFolder).filePath(relative));
}

QString findConverter(const QString& programFolder) {
    const QString bundled = bundledConverterPath(programFolder);
    // Only a regular file counts; a folder of that name falls through to the PATH search.
    if (QFileInfo(bundled).isFile()) {
        return bundled;
    }
    // Empty when the PATH has no such program either, which callers take as no converter.
    return QStandardPaths::findExecutable(kConverterName);
}

QString converterNotFoundText(const QString& programFolder) {
    QString text = QStringLiteral("The converter pdf2djvu was not found. It was looked for at\n") +
                   bundledConverterPath(programFolder) +
                   QStringLiteral("\nand in the folders of the PATH.\n");
#ifdef Q_OS_WIN
    text += QStringLiteral("Please put pdf2djvu.exe and its files into that folder.");
#else
    text += QStringLiteral(
        "Please install it, on Debian or Ubuntu with:\n    sudo apt-get install pdf2djvu");
#endif
    return text;
}
