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
