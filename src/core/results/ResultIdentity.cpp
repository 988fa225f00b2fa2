// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/ResultIdentity.h"

#include "platform/ResultStamps.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString kAttribute = QStringLiteral("tessarine.source");

// The record file of a result: named after the result's name, which the hidden folder may
// not hold as it is (length, characters the file system refuses).
QString recordName(const QString& output) {
    const QByteArray name = QFileInfo(output).fileName().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex()) +
           QStringLiteral(".json");
}

qint64 modifiedMs(const QFileInfo& info) {
    return info.lastModified().toMSecsSinceEpoch();
}

constexpr qint64 kHashChunk = 1024 * 1024;

// The record of the opened result: its attribute, or else its record file.
std::optional<ResultStamp> readStamp(const StampedResult& file, const QString& output) {
    QByteArray data;
    StampOutcome got = file.readAttribute(kAttribute, &data);
    if (got == StampOutcome::Missing || got == StampOutcome::Unsupported) {
        got = readStampFile(QFileInfo(output).path(), recordName(output), &data);
    }
    if (got != StampOutcome::Done) {
        return std::nullopt;
    }
    return decodeStamp(data);
}

// The hash of the opened file's bytes up to its size at the open; empty when a read fails or
// the file has shrunk.
QByteArray hashOf(const StampedResult& file) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray buffer(static_cast<qsizetype>(qMin(kHashChunk, qMax<qint64>(file.size(), 1))),
                      Qt::Uninitialized);
    qint64 offset = 0;
    while (offset < file.size()) {
        const qint64 got =
            file.readAt(offset, buffer.data(), qMin<qint64>(buffer.size(), file.size() - offset));
        if (got <= 0) {
            return QByteArray();
        }
        hash.addData(QByteArrayView(buffer.constData(), got));
        offset += got;
    }
    return hash.result().toHex();
}

// The result's name in a record file, when the record file is the one of that name.
QString resultNameOf(const QString& recordFile, const QByteArray& data) {
    const std::optional<ResultStamp> stamp = decodeStamp(data);
    if (!stamp || stamp->outputName.isEmpty() || recordName(stamp->outputName) != recordFile) {
        return QString();
    }
    return stamp->outputName;
}

ResultCheck converted(ExistingResult state, const QString& why) {
    return {state, QStringLiteral("converted again: ") + why};
}

}  // namespace

bool SourceIdentity::operator==(const SourceIdentity& other) const {
    return relativePath == other.relativePath && bytes == other.bytes &&
           modifiedMs == other.modifiedMs && converterOptions == other.converterOptions;
}

SourceIdentity identityOfSource(const QString& source, const QString& relativePath,
                                const QStringList& converterOptions) {
    SourceIdentity identity{relativePath, -1, 0, converterOptions};
    const QFileInfo info(source);
    if (info.isFile()) {
        identity.bytes = info.size();
        identity.modifiedMs = modifiedMs(info);
    }
    return identity;
}

QByteArray encodeStamp(const ResultStamp& stamp) {
    QJsonObject object;
    object.insert(QStringLiteral("source"), stamp.source.relativePath);
    object.insert(QStringLiteral("source_bytes"), stamp.source.bytes);
    object.insert(QStringLiteral("source_modified_ms"), stamp.source.modifiedMs);
    object.insert(QStringLiteral("converter_options"),
                  QJsonArray::fromStringList(stamp.source.converterOptions));
    object.insert(QStringLiteral("output_bytes"), stamp.outputBytes);
    object.insert(QStringLiteral("output_modified_ms"), stamp.outputModifiedMs);
    if (!stamp.outputSha256.isEmpty()) {
        object.insert(QStringLiteral("output_sha256"), QString::fromLatin1(stamp.outputSha256));
    }
    if (!stamp.outputName.isEmpty()) {
        object.insert(QStringLiteral("output_name"), stamp.outputName);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ResultStamp> decodeStamp(const QByteArray& data) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue source = object.value(QStringLiteral("source"));
    const QJsonValue options = object.value(QStringLiteral("converter_options"));
    const QStringList numbers{QStringLiteral("source_bytes"), QStringLiteral("source_modified_ms"),
                              QStringLiteral("output_bytes"), QStringLiteral("output_modified_ms")};
    if (!source.isString() || !options.isArray()) {
        return std::nullopt;
    }
    for (const QString& key : numbers) {
        if (!object.value(key).isDouble()) {
            return std::nullopt;
        }
    }
    // Fields added since the first records; a record without them is still read.
    const QJsonValue hash = object.value(QStringLiteral("output_sha256"));
    const QJsonValue name = object.value(QStringLiteral("output_name"));
    if (!(hash.isUndefined() || hash.isString()) || !(name.isUndefined() || name.isString())) {
        return std::nullopt;
    }
    ResultStamp stamp;
    stamp.outputSha256 = hash.toString().toLatin1();
    stamp.outputName = name.toString();
    stamp.source.relativePath = source.toString();
    for (const QJsonValue& option : options.toArray()) {
        if (!option.isString()) {
            return std::nullopt;
        }
        stamp.source.converterOptions << option.toString();
    }
    const auto number = [&object](const QString& key) {
        return static_cast<qint64>(object.value(key).toDouble());
    };
    stamp.source.bytes = number(numbers[0]);
    stamp.source.modifiedMs = number(numbers[1]);
    stamp.outputBytes = number(numbers[2]);
    stamp.outputModifiedMs = number(numbers[3]);
    return stamp;
}

UnfinishedRecord stampUnfinishedResult(const QString& unfinishedOutput,
                                       const SourceIdentity& source) {
    UnfinishedRecord record;
    const StampedResult file(unfinishedOutput);
    if (!file.isOpen()) {
        return record;
    }
    record.stamp = ResultStamp{source, file.size(), file.modifiedMs(), hashOf(file), QString()};
    record.onFile = !record.stamp.outputSha256.isEmpty() &&
                    writeStampAttribute(unfinishedOutput, kAttribute, encodeStamp(record.stamp)) ==
                        StampOutcome::Done;
    return record;
}

bool recordMovedResult(const QString& output, const UnfinishedRecord& record) {
    if (record.stamp.outputSha256.isEmpty()) {
        return false;  // nothing proves what the result is: no record at all
    }
    ResultStamp stamp = record.stamp;
    stamp.outputName = QFileInfo(output).fileName();
    return writeStampFile(QFileInfo(output).path(), recordName(output), encodeStamp(stamp)) ==
           StampOutcome::Done;
}

int removeOrphanRecords(const QString& folder) {
    return removeStampFilesWithoutResult(folder, resultNameOf);
}

// The record is looked at before the bytes: only a result whose record matches in every
// other respect is read whole for its hash.
ResultCheck checkExistingResult(const QString& output, const SourceIdentity& source) {
    const QFileInfo info(output);
    if (!info.exists() && !info.isSymLink()) {
        return {ExistingResult::None, QString()};
    }
    const StampedResult file(output);
    if (file.othersMayWrite()) {
        return {ExistingResult::OtherOwner,
                QStringLiteral("%1 belongs to another user, or others may write it; it was left "
                               "alone and the result takes another name")
                    .arg(info.fileName())};
    }
    const std::optional<ResultStamp> stamp = file.isOpen() ? readStamp(file, output) : std::nullopt;
    if (!stamp) {
        return converted(ExistingResult::Unproven,
                         QStringLiteral("nothing proves which source the earlier result was "
                                        "made from"));
    }
    if (stamp->outputBytes != file.size() || stamp->outputModifiedMs != file.modifiedMs()) {
        return converted(ExistingResult::Changed,
                         QStringLiteral("the earlier result was changed after it was made"));
    }
    if (stamp->source.relativePath != source.relativePath) {
        return {ExistingResult::OtherSource,
                QStringLiteral("the earlier result of that name was made from %1")
                    .arg(stamp->source.relativePath)};
    }
    if (stamp->source.bytes != source.bytes || stamp->source.modifiedMs != source.modifiedMs) {
        return converted(ExistingResult::SourceChanged,
                         QStringLiteral("the source has changed since its result was made"));
    }
    if (stamp->source.converterOptions != source.converterOptions) {
        return converted(ExistingResult::OptionsChanged,
                         QStringLiteral("the earlier result was made with other converter "
                                        "options"));
    }
    if (stamp->outputSha256.isEmpty()) {
        return converted(ExistingResult::Unproven,
                         QStringLiteral("the record of the earlier result, made by an earlier "
                                        "version, holds no hash of its bytes"));
    }
    if (hashOf(file) != stamp->outputSha256) {
        return converted(ExistingResult::Changed,
                         QStringLiteral("the earlier result was replaced or damaged after it "
                                        "was made: its bytes differ from those recorded"));
    }
    return {ExistingResult::UpToDate, QString()};
}
