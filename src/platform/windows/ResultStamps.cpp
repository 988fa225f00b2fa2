// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ResultStamps.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

// Windows keeps no extended attributes that travel with a file as Linux does (alternate
// data streams are lost on most copies and on network shares), so every record goes into
// the hidden folder.

QString stampFolderName() {
    return QStringLiteral(".tessarine-results");
}

StampOutcome writeStampAttribute(const QString&, const QString&, const QByteArray&, QString*) {
    return StampOutcome::Unsupported;
}

StampOutcome readStampAttribute(const QString&, const QString&, QByteArray*) {
    return StampOutcome::Unsupported;
}

StampOutcome writeStampFile(const QString& outputFolder, const QString& recordName,
                            const QByteArray& value, QString* reason) {
    const QString folder = outputFolder + QLatin1Char('/') + stampFolderName();
    const QFileInfo info(folder);
    if (info.isSymLink() || (info.exists() && !info.isDir())) {
        return StampOutcome::Refused;
    }
    if (!QDir().mkpath(folder)) {
        return StampOutcome::Failed;
    }
    QSaveFile file(folder + QLatin1Char('/') + recordName);
    if (!file.open(QIODevice::WriteOnly) || file.write(value) != value.size() || !file.commit()) {
        if (reason) {
            *reason = file.errorString();
        }
        return StampOutcome::Failed;
    }
    return StampOutcome::Done;
}

StampOutcome readStampFile(const QString& outputFolder, const QString& recordName,
                           QByteArray* value) {
    const QFileInfo info(outputFolder + QLatin1Char('/') + stampFolderName() + QLatin1Char('/') +
                         recordName);
    if (!info.exists()) {
        return StampOutcome::Missing;
    }
    if (info.isSymLink() || !info.isFile() || info.size() > kMaxStampBytes) {
        return StampOutcome::Refused;
    }
    QFile file(info.filePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return StampOutcome::Failed;
    }
    *value = file.readAll();
    return StampOutcome::Done;
}

// Windows has no owner check in the sense of Unix modes here: a result is taken as the
// user's own when it is a regular file and no link; its records live in the hidden folder.
StampedResult::StampedResult(const QString& path) {
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile()) {
        return;
    }
    auto* file = new QFile(path);
    if (!file->open(QIODevice::ReadOnly)) {
        delete file;
        return;
    }
    handle_ = file->handle();
    file_ = file;
    size_ = file->size();
    modifiedMs_ = info.lastModified().toMSecsSinceEpoch();
}

StampedResult::~StampedResult() {
    delete static_cast<QFile*>(file_);
}

StampOutcome StampedResult::readAttribute(const QString&, QByteArray*) const {
    return StampOutcome::Unsupported;
}

qint64 StampedResult::readAt(qint64 offset, char* buffer, qint64 length) const {
    auto* file = static_cast<QFile*>(file_);
    if (!file || !file->seek(offset)) {
        return -1;
    }
    return file->read(buffer, length);
}

int removeStampFilesWithoutResult(
    const QString& outputFolder,
    const std::function<QString(const QString& recordName, const QByteArray& record)>&
        resultNameOf) {
    QDir stamps(outputFolder + QLatin1Char('/') + stampFolderName());
    if (QFileInfo(stamps.path()).isSymLink()) {
        return 0;
    }
    int removed = 0;
    for (const QString& name : stamps.entryList({QStringLiteral("*.json")}, QDir::Files)) {
        QByteArray record;
        if (readStampFile(outputFolder, name, &record) != StampOutcome::Done) {
            continue;
        }
        const QString result = resultNameOf(name, record);
        if (!result.isEmpty() && !result.contains(QLatin1Char('/')) &&
            !QFileInfo::exists(outputFolder + QLatin1Char('/') + result) && stamps.remove(name)) {
            ++removed;
        }
    }
    return removed;
}
