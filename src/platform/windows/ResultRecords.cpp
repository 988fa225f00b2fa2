// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ResultRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// Windows keeps no extended attributes that travel with a file as Linux does (alternate
// data streams are lost on most copies and on network shares), so every record goes into
// the hidden folder.

namespace {

SystemFailure unsupported() {
    return SystemFailure{SystemError::Unsupported,
                         QStringLiteral("no extended attributes on this system"), 0};
}

SystemFailure fileFailure(const QFileDevice& file) {
    return SystemFailure{SystemError::Other, file.errorString(), 0};
}

}  // namespace

QString recordFolderName() {
    return QStringLiteral(".tessarine-results");
}

Outcome<void> writeRecordAttribute(const QString&, const QString&, const QByteArray&) {
    return unsupported();
}

Outcome<QByteArray> readRecordAttribute(const QString&, const QString&) {
    return unsupported();
}

Outcome<void> writeRecordFile(const QString& outputFolder, const QString& recordName,
                              const QByteArray& value) {
    const QString folder = outputFolder + QLatin1Char('/') + recordFolderName();
    const QFileInfo info(folder);
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        return notTrusted(QStringLiteral("the record folder is not a plain folder"));
    }
    if (!QDir().mkpath(folder)) {
        return SystemFailure{SystemError::Other,
                             QStringLiteral("the record folder could not be made"), 0};
    }
    QSaveFile file(folder + QLatin1Char('/') + recordName);
    if (!file.open(QIODevice::WriteOnly) || file.write(value) != value.size() || !file.commit()) {
        return fileFailure(file);
    }
    return {};
}

Outcome<QByteArray> readRecordFile(const QString& outputFolder, const QString& recordName) {
    const QFileInfo info(outputFolder + QLatin1Char('/') + recordFolderName() + QLatin1Char('/') +
                         recordName);
    if (!info.exists()) {
        return SystemFailure{SystemError::NotFound, QStringLiteral("no record"), 0};
    }
    if (info.isSymLink() || !info.isFile() || info.size() > kMaxRecordBytes) {
        return notTrusted(QStringLiteral("the record is not a plain file of a record's size"));
    }
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return fileFailure(file);
    }
    return file.readAll();
}
