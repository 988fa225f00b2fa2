// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ResultRecords.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <io.h>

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

// Windows has no owner check in the sense of Unix modes here: a result is taken as the
// user's own when it is a regular file and no link; its records live in the hidden folder.
StampedResult::StampedResult(const QString& path) {
    file_ = openForReading(path, false);
    if (file_.isOpen()) {
        size_ = _filelengthi64(file_.get());
        modifiedMs_ = QFileInfo(path).lastModified().toMSecsSinceEpoch();
    }
}

Outcome<QByteArray> StampedResult::readAttribute(const QString&) const {
    return unsupported();
}

int removeRecordFilesWithoutResult(
    const QString& outputFolder,
    const std::function<QString(const QString& recordName, const QByteArray& record)>&
        resultNameOf) {
    QDir records(outputFolder + QLatin1Char('/') + recordFolderName());
    if (QFileInfo(records.path()).isSymLink()) {
        return 0;
    }
    int removed = 0;
    for (const QString& name : records.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        const Outcome<QByteArray> record = readRecordFile(outputFolder, name);
        if (!record.ok()) {
            continue;
        }
        const QString result = resultNameOf(name, record.value());
        if (!result.isEmpty() && !result.contains(QLatin1Char('/')) &&
            !QFileInfo::exists(outputFolder + QLatin1Char('/') + result) && records.remove(name)) {
            ++removed;
        }
    }
    return removed;
}
