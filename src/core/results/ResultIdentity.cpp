// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/ResultIdentity.h"

#include "platform/ResultRecords.h"

#include <QCryptographicHash>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The attribute name both written by recordOnUnfinishedResult and read by readOrigin; the two must
// agree for an attribute record to be found.
const QString kAttribute = QStringLiteral("tessarine.source");

// The record file of a result: named after the result's name, which the hidden folder may
// not hold as it is (length, characters the file system refuses).
QString recordName(const QString& output) {
    // Only the file name is hashed, never the folder, so the record name depends only on the
    // result's name; 64 hex digits plus ".json" give a fixed length and plain characters whatever
    // the result is called.
    const QByteArray name = QFileInfo(output).fileName().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(name, QCryptographicHash::Sha256).toHex()) +
           QStringLiteral(".json");
}

qint64 modifiedMs(const QFileInfo& info) {
    return info.lastModified().toMSecsSinceEpoch();
}

// Reads go in pieces of at most 1 MiB, so a large result never needs a buffer of its whole size.
constexpr qint64 kHashChunk = 1024 * 1024;

// The record of the opened result: its attribute, or else its record file.
std::optional<ResultOrigin> readOrigin(const StampedResult& file, const QString& output) {
    Outcome<QByteArray> got = file.readAttribute(kAttribute);
    // Only an absent attribute or a file system without attributes falls back to the record file;
    // any other failure to read the attribute gives no origin at all.
    if (got.failedWith(SystemError::NotFound) || got.failedWith(SystemError::Unsupported)) {
        got = readRecordFile(QFileInfo(output).path(), recordName(output));
    }
    if (!got.ok()) {
        return std::nullopt;
    }
    // The record can still be refused here, in which case the caller sees no origin.
    return decodeResultOrigin(got.value());
}

// The hash of the opened file's bytes up to its size at the open; empty when a read fails or
// the file has shrunk.
QByteArray hashOf(const StampedResult& file) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Example: a 300-byte file gets a 300-byte buffer and a 5 MB file a 1 MiB one; the floor of 1
    // keeps the buffer non-empty for an empty file, whose loop then never runs and which gets the
    // hash of no bytes.
    QByteArray buffer(static_cast<qsizetype>(qMin(kHashChunk, qMax<qint64>(file.size(), 1))),
                      Qt::Uninitialized);
    qint64 offset = 0;
    while (offset < file.size()) {
        // The count is capped at the bytes left before the size taken at the open, so bytes added
        // later are never hashed.
        const qint64 got =
            file.readAt(offset, buffer.data(), qMin<qint64>(buffer.size(), file.size() - offset));
        // A read error, or a file shorter than at the open, ends the hash as empty; an empty hash
        // never equals a recorded one.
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
    const std::optional<ResultOrigin> origin = decodeResultOrigin(data);
    // The content must name a result whose record name is this very record file's name; a record
    // copied or renamed under another name gets an empty answer.
    if (!origin || origin->outputName.isEmpty() || recordName(origin->outputName) != recordFile) {
        return QString();
    }
    return origin->outputName;
}

// Every state built here carries a reason that starts with "converted again: ".
ResultCheck converted(ExistingResult state, const QString& why) {
    return {state, QStringLiteral("converted again: ") + why};
}

}  // namespace

// The converter options are compared in order, so the same options in another order count as
// different.
bool SourceIdentity::operator==(const SourceIdentity& other) const {
    return relativePath == other.relativePath && bytes == other.bytes &&
           modifiedMs == other.modifiedMs && converterOptions == other.converterOptions;
}

SourceIdentity identityOfSource(const QString& source, const QString& relativePath,
                                const QStringList& converterOptions) {
    // A missing or non-regular source keeps bytes -1 and time 0.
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
    // The hash and the name are written only when set; decodeResultOrigin reads a missing field
    // back as empty.
    if (!origin.outputSha256.isEmpty()) {
        object.insert(QStringLiteral("output_sha256"), QString::fromLatin1(origin.outputSha256));
    }
    if (!origin.outputName.isEmpty()) {
        object.insert(QStringLiteral("output_name"), origin.outputName);
    }
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<ResultOrigin> decodeResultOrigin(const QByteArray& data) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    // Anything that does not parse, or parses to something other than an object, is refused.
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
    // Each of the four sizes and times must be a JSON number; a number written as a string refuses
    // the whole record.
    for (const QString& key : numbers) {
        if (!object.value(key).isDouble()) {
            return std::nullopt;
        }
    }
    // Fields added since the first records; a record without them is still read.
    const QJsonValue hash = object.value(QStringLiteral("output_sha256"));
    const QJsonValue name = object.value(QStringLiteral("output_name"));
    // The two optional fields may be missing or strings; any other type, null included, refuses
    // the record.
    if (!(hash.isUndefined() || hash.isString()) || !(name.isUndefined() || name.isString())) {
        return std::nullopt;
    }
    ResultOrigin origin;
    // A missing hash reads as empty, which checkExistingResult treats as unproven.
    origin.outputSha256 = hash.toString().toLatin1();
    origin.outputName = name.toString();
    origin.source.relativePath = source.toString();
    for (const QJsonValue& option : options.toArray()) {
        // A single option that is not a string refuses the whole record; it is not skipped.
        if (!option.isString()) {
            return std::nullopt;
        }
        origin.source.converterOptions << option.toString();
    }
    const auto number = [&object](const QString& key) {
        // Numbers are read as doubles and cut to whole numbers.
        return static_cast<qint64>(object.value(key).toDouble());
    };
    origin.source.bytes = number(numbers[0]);
    origin.source.modifiedMs = number(numbers[1]);
    origin.outputBytes = number(numbers[2]);
    origin.outputModifiedMs = number(numbers[3]);
    return origin;
}

UnfinishedRecord recordOnUnfinishedResult(const QString& unfinishedOutput,
                                          const SourceIdentity& source) {
    UnfinishedRecord record;
    const StampedResult file(unfinishedOutput);
    // A file that cannot be opened gets the default record: no hash and onFile false, so
    // recordMovedResult writes nothing either.
    if (!file.isOpen()) {
        return record;
    }
    // Size, time and hash all come from the one opened file; the name stays empty because an
    // attribute moves with the file whatever name it takes.
    record.origin = ResultOrigin{source, file.size(), file.modifiedMs(), hashOf(file), QString()};
    // The short-circuit means no attribute is written without a hash; a failed write also leaves
    // onFile false.
    record.onFile =
        !record.origin.outputSha256.isEmpty() &&
        writeRecordAttribute(unfinishedOutput, kAttribute, encodeResultOrigin(record.origin)).ok();
    return record;
}

bool recordMovedResult(const QString& output, const UnfinishedRecord& record) {
    if (record.origin.outputSha256.isEmpty()) {
        return false;  // nothing proves what the result is: no record at all
    }
    ResultOrigin origin = record.origin;
    // The record file holds the final name, so resultNameOf can tie it back to the record file's
    // own name.
    origin.outputName = QFileInfo(output).fileName();
    return writeRecordFile(QFileInfo(output).path(), recordName(output), encodeResultOrigin(origin))
        .ok();
}

int removeOrphanRecords(const QString& folder) {
    // resultNameOf tells, from a record file's name and content, which result that record belongs
    // to.
    return removeRecordFilesWithoutResult(folder, resultNameOf);
}

// The record is looked at before the bytes: only a result whose record matches in every
// other respect is read whole for its hash.
ResultCheck checkExistingResult(const QString& output, const SourceIdentity& source) {
    const QFileInfo info(output);
    // exists() follows links, so a dangling link counts as missing; isSymLink keeps it in the
    // check, where it is never kept.
    if (!info.exists() && !info.isSymLink()) {
        return {ExistingResult::None, QString()};
    }
    const StampedResult file(output);
    // Ownership is judged first: a file others may write is passed over whatever its record says,
    // and its reason carries no "converted again" prefix because the result takes another name.
    if (file.othersMayWrite()) {
        return {ExistingResult::OtherOwner,
                QStringLiteral("%1 belongs to another user, or others may write it; it was left "
                               "alone and the result takes another name")
                    .arg(info.fileName())};
    }
    // A file that could not be opened is treated as having no record.
    const std::optional<ResultOrigin> origin =
        file.isOpen() ? readOrigin(file, output) : std::nullopt;
    if (!origin) {
        return converted(ExistingResult::Unproven,
                         QStringLiteral("nothing proves which source the earlier result was "
                                        "made from"));
    }
    // The cheap size and time checks come before the source checks and the whole-file hash.
    if (origin->outputBytes != file.size() || origin->outputModifiedMs != file.modifiedMs()) {
        return converted(ExistingResult::Changed,
                         QStringLiteral("the earlier result was changed after it was made"));
    }
    // A result of another source is not converted again: its name belongs to that source.
    if (origin->source.relativePath != source.relativePath) {
        return {ExistingResult::OtherSource,
                QStringLiteral("the earlier result of that name was made from %1")
                    .arg(origin->source.relativePath)};
    }
    if (origin->source.bytes != source.bytes || origin->source.modifiedMs != source.modifiedMs) {
        return converted(ExistingResult::SourceChanged,
                         QStringLiteral("the source has changed since its result was made"));
    }
    if (origin->source.converterOptions != source.converterOptions) {
        return converted(ExistingResult::OptionsChanged,
                         QStringLiteral("the earlier result was made with other converter "
                                        "options or text recognition (--ocr)"));
    }
    // Even a record that matches in every other respect is unproven without a hash.
    if (origin->outputSha256.isEmpty()) {
        return converted(ExistingResult::Unproven,
                         QStringLiteral("the record of the earlier result, made by an earlier "
                                        "version, holds no hash of its bytes"));
    }
    // The hash comes last because it reads the whole file; a failed read gives an empty hash,
    // which never matches, so the result counts as changed.
    if (hashOf(file) != origin->outputSha256) {
        return converted(ExistingResult::Changed,
                         QStringLiteral("the earlier result was replaced or damaged after it "
                                        "was made: its bytes differ from those recorded"));
    }
    // Only a result that passed every check above is left alone.
    return {ExistingResult::UpToDate, QString()};
}
