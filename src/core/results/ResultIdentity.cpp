// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/ResultIdentity.h"

#include "platform/ResultRecords.h"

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

std::optional<ResultOrigin> readOrigin(const QString& output) {
    Outcome<QByteArray> got = readRecordAttribute(output, kAttribute);
    if (got.failedWith(SystemError::NotFound) || got.failedWith(SystemError::Unsupported)) {
        got = readRecordFile(QFileInfo(output).path(), recordName(output));
    }
    if (!got.ok()) {
        return std::nullopt;
    }
    return decodeResultOrigin(got.value());
}

ResultOrigin originOf(const QString& result, const SourceIdentity& source) {
    const QFileInfo info(result);
    return ResultOrigin{source, info.size(), modifiedMs(info)};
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

QByteArray encodeResultOrigin(const ResultOrigin& origin) {
    QJsonObject object;
    object.insert(QStringLiteral("source"), origin.source.relativePath);
    object.insert(QStringLiteral("source_bytes"), origin.source.bytes);
    object.insert(QStringLiteral("source_modified_ms"), origin.source.modifiedMs);
    object.insert(QStringLiteral("converter_options"),
                  QJsonArray::fromStringList(origin.source.converterOptions));
    object.insert(QStringLiteral("output_bytes"), origin.outputBytes);
    object.insert(QStringLiteral("output_modified_ms"), origin.outputModifiedMs);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ResultOrigin> decodeResultOrigin(const QByteArray& data) {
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
    ResultOrigin origin;
    origin.source.relativePath = source.toString();
    for (const QJsonValue& option : options.toArray()) {
        if (!option.isString()) {
            return std::nullopt;
        }
        origin.source.converterOptions << option.toString();
    }
    const auto number = [&object](const QString& key) {
        return static_cast<qint64>(object.value(key).toDouble());
    };
    origin.source.bytes = number(numbers[0]);
    origin.source.modifiedMs = number(numbers[1]);
    origin.outputBytes = number(numbers[2]);
    origin.outputModifiedMs = number(numbers[3]);
    return origin;
}

bool recordOnUnfinishedResult(const QString& unfinishedOutput, const SourceIdentity& source) {
    return writeRecordAttribute(unfinishedOutput, kAttribute,
                                encodeResultOrigin(originOf(unfinishedOutput, source)))
        .ok();
}

bool recordMovedResult(const QString& output, const SourceIdentity& source) {
    return writeRecordFile(QFileInfo(output).path(), recordName(output),
                           encodeResultOrigin(originOf(output, source)))
        .ok();
}

ResultCheck checkExistingResult(const QString& output, const SourceIdentity& source) {
    const QFileInfo info(output);
    if (!info.exists() && !info.isSymLink()) {
        return {ExistingResult::None, QString()};
    }
    const std::optional<ResultOrigin> origin = info.isSymLink() ? std::nullopt : readOrigin(output);
    if (!origin) {
        return {ExistingResult::Unproven,
                QStringLiteral("converted again: nothing proves which source the earlier "
                               "result was made from")};
    }
    if (origin->outputBytes != info.size() || origin->outputModifiedMs != modifiedMs(info)) {
        return {
            ExistingResult::Changed,
            QStringLiteral("converted again: the earlier result was changed after it was made")};
    }
    if (origin->source.relativePath != source.relativePath) {
        return {ExistingResult::OtherSource,
                QStringLiteral("the earlier result of that name was made from %1")
                    .arg(origin->source.relativePath)};
    }
    if (origin->source.bytes != source.bytes || origin->source.modifiedMs != source.modifiedMs) {
        return {
            ExistingResult::SourceChanged,
            QStringLiteral("converted again: the source has changed since its result was made")};
    }
    if (origin->source.converterOptions != source.converterOptions) {
        return {ExistingResult::OptionsChanged,
                QStringLiteral("converted again: the earlier result was made with other converter "
                               "options")};
    }
    return {ExistingResult::UpToDate, QString()};
}
