// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/job/JobVerdict.h"

#include "core/converter/ConverterProcess.h"
#include "core/documents/DjvuFileCheck.h"
#include "core/documents/DocumentService.h"
#include "core/paths/PathIdentity.h"
#include "platform/FileReplace.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <filesystem>
#include <system_error>
#include <utility>

namespace {

// Why an output that the converter called good is not taken.
QString damagedOutputReason(DjvuFault fault) {
    // NotDjvu and Unreadable share one message, WrongLength gets its own, and every other fault
    // gets the generic text followed by djvuFaultText's wording for it.
    switch (fault) {
        case DjvuFault::NotDjvu:
        case DjvuFault::Unreadable:
            return QStringLiteral("the converter wrote no DjVu output");
        case DjvuFault::WrongLength:
            return QStringLiteral("the converter wrote an incomplete DjVu file");
        default:
            return QStringLiteral("the converter wrote a damaged DjVu file: ") +
                   djvuFaultText(fault);
    }
}

// A name that arrived as bytes that are no valid UTF-8 (given on the command line, dropped,
// or found by a scan) holds the replacement character and names nothing.
bool isUndecodableName(const QString& path) {
    // Both checks are needed: QFileInfo::exists follows links, so a dangling symlink whose name
    // holds the replacement character would otherwise be taken as undecodable. A real file whose
    // name truly contains U+FFFD exists and is not refused here.
    return path.contains(QChar(QChar::ReplacementCharacter)) && !QFileInfo(path).exists() &&
           !QFileInfo(path).isSymLink();
}

// Why the source cannot be handed to the converter, or nothing.
std::optional<QString> sourceRefusal(const QString& source) {
    // The undecodable name is tested first, so the user is told to rename the file rather than
    // getting the system's "No such file" message for it.
    if (isUndecodableName(source)) {
        return QStringLiteral("the file name is not valid UTF-8; rename it");
    }
    // A source that cannot be reached is told with the system's reason ("No such file or
    // directory"), not with what the converter makes of it.
    std::error_code error;
    // Only the error code is used; the status is discarded. Any error the call reports becomes the
    // refusal text as the system words it.
    [[maybe_unused]] const auto status = std::filesystem::status(fileSystemPath(source), error);
    if (error) {
        return QString::fromStdString(error.message());
    }
    // A FIFO, socket or device would keep the converter waiting, possibly for ever.
    const QFileInfo info(source);
    // QFileInfo follows symlinks, so a link to a regular file passes. A directory, FIFO, socket or
    // device is refused.
    if (info.exists() && !info.isFile()) {
        return QStringLiteral("not a regular file");
    }
    return std::nullopt;
}

// Less free space than this on a disk the converter wrote to counts as a full disk.
constexpr qint64 kFullDiskBytes = 64 * 1024;

// Which disk the converter found full, when it says it may have (see ConverterReason): the
// output folder's, where its unfinished output still lies, or the temporary folder's.
QString fullDiskReason(const QString& output, const QString& said) {
    // The output folder's disk is tried before the temporary folder's, and the first one below the
    // threshold names the reason. A disk QStorageInfo cannot read is skipped. An empty return
    // means neither disk counts as full, and the caller falls back to the converter's own reason.
    const QString outputFolder = QFileInfo(output).absolutePath();
    const QString temporaryFolder = QDir::tempPath();
    for (const auto& [folder, what] : {std::pair{outputFolder, QStringLiteral("output")},
                                       std::pair{temporaryFolder, QStringLiteral("temporary")}}) {
        const QStorageInfo disk(folder);
        // With 64 KiB as the threshold, an output disk with 10 000 bytes free gives "the disk of
        // the output folder … is full (the converter ended with: …)".
        if (disk.isValid() && disk.bytesAvailable() < kFullDiskBytes) {
            return QStringLiteral(
                       "the disk of the %1 folder %2 is full (the converter ended with: %3)")
                .arg(what, QDir::toNativeSeparators(folder), said);
        }
    }
    return QString();
}

}  // namespace

QString writeProtectedReason(const QString& output) {
    return QStringLiteral("%1 is write-protected; it was kept")
        .arg(QDir::toNativeSeparators(output));
}

std::optional<ConversionResult> refusalBeforeStart(const QString& source, const QString& output,
                                                   const QString& converter) {
    // The refusals are checked in a fixed order, and the first match wins. A source equal to its
    // output is therefore reported as such even when no converter was found, and write protection
    // is checked last.
    if (isSameFile(source, output)) {
        return ConversionResult::failed(FailureKind::SameAsSource,
                                        QStringLiteral("the result would replace the source file"),
                                        output);
    }
    if (const std::optional<QString> why = sourceRefusal(source)) {
        return ConversionResult::failed(FailureKind::BadSource, *why, output);
    }
    if (converter.isEmpty()) {
        return ConversionResult::failed(FailureKind::ConverterMissing,
                                        QStringLiteral("converter not found"), output);
    }
    if (isWriteProtected(output)) {
        return ConversionResult::failed(FailureKind::CannotReplace, writeProtectedReason(output),
                                        output);
    }
    return std::nullopt;
}

std::optional<ConversionResult> failureOfConverterRun(const ConverterProcess& process,
                                                      int timeLimitSeconds, const QString& output) {
    const auto fail = [&](FailureKind kind, const QString& why) {
        return ConversionResult::failed(kind, why, output);
    };
    // Not started is tested before not finished. The time limit is tested before wasStopped
    // because a run cut off by the limit was also stopped. Any positive timeLimitSeconds is read
    // as the limit having been reached, so the caller must pass 0 for a run that was not cut off.
    if (!process.wasStarted()) {
        return fail(
            FailureKind::StartFailed,
            QStringLiteral("the converter could not be started: ") + process.startFailureText());
    }
    if (!process.hasFinished()) {
        return fail(FailureKind::Stopped, QStringLiteral("the converter had not ended"));
    }
    if (timeLimitSeconds > 0) {
        return fail(FailureKind::TimedOut,
                    QStringLiteral("stopped after %1 s").arg(timeLimitSeconds));
    }
    if (process.wasStopped()) {
        return fail(FailureKind::Stopped, QStringLiteral("the conversion was stopped"));
    }
    const ConverterReason reason = process.failureReason();
    // The full-disk check runs only when the converter's reason allows for it, and it changes only
    // the text. The kind still follows crash versus exit code.
    if (reason.mayBeFullDisk) {
        if (const QString full = fullDiskReason(output, reason.text); !full.isEmpty()) {
            return fail(process.crashed() ? FailureKind::Crashed : FailureKind::ExitCode, full);
        }
    }
    // An empty reason gives the plain crash message, a diagnosed reason is shown alone, and any
    // other reason is prefixed with "the converter crashed: ".
    if (process.crashed()) {
        return fail(FailureKind::Crashed,
                    reason.text.isEmpty() ? QStringLiteral("the converter crashed")
                    : reason.diagnosed    ? reason.text
                                       : QStringLiteral("the converter crashed: ") + reason.text);
    }
    // For example, exit code 2 with no reason text gives "the converter ended with exit code 2".
    if (process.exitCode() != 0) {
        return fail(
            FailureKind::ExitCode,
            reason.text.isEmpty()
                ? QStringLiteral("the converter ended with exit code %1").arg(process.exitCode())
                : reason.text);
    }
    // Nothing is returned only for a run that started, finished with exit code 0 and was neither
    // stopped nor timed out. Its output must still pass judgeWrittenResult.
    return std::nullopt;
}

std::variant<int, ConversionResult> judgeWrittenResult(const ResultReading& reading,
                                                       PageCount expected, const QString& output) {
    // An unanswered reading with no stated problem is put down to the reader running out of time
    // or memory.
    if (!reading.answered) {
        return ConversionResult::failed(
            FailureKind::NoOutput,
            QStringLiteral("the result could not be checked: ") +
                (reading.problem.isEmpty() ? QStringLiteral("reading it ran out of time or memory")
                                           : reading.problem),
            output);
    }
    if (reading.fault != DjvuFault::None) {
        return ConversionResult::failed(FailureKind::NoOutput, damagedOutputReason(reading.fault),
                                        output);
    }
    const PageCount& pages = reading.pages;
    // A reading with no structural fault can still lack a page count; that result is refused as
    // unreadable.
    if (!pages) {
        return ConversionResult::failed(
            FailureKind::NoOutput,
            QStringLiteral("the converter wrote a DjVu file that cannot be read"), output);
    }
    // A count is compared only when the expected one is known. For example, 8 of 10 gives "the
    // result has 8 of 10 pages", and 12 against 10 gives "the result has 12 pages, its source 10".
    // The suffix depends on whether a file exists at the output path now.
    if (expected && *pages != *expected) {
        const QString found =
            *pages < *expected
                ? QStringLiteral("the result has %1 of %2 pages").arg(*pages).arg(*expected)
                : QStringLiteral("the result has %1 pages, its source %2")
                      .arg(*pages)
                      .arg(*expected);
        return ConversionResult::failed(
            FailureKind::WrongPageCount,
            found + (QFileInfo::exists(output) ? QStringLiteral("; the earlier output was kept")
                                               : QStringLiteral("; it was not saved")),
            output);
    }
    // The int alternative of the variant is the accepted page count.
    return *pages;
}
