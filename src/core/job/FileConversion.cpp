// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/job/FileConversion.h"

#include "core/converter/ConverterProcess.h"
#include "core/converter/pdf2djvu/ConverterCommand.h"
#include "core/documents/DjvuFileCheck.h"
#include "core/documents/PageCount.h"
#include "core/paths/PathIdentity.h"
#include "core/results/OutputClaims.h"
#include "core/results/ScratchFiles.h"
#include "platform/FileReplace.h"
#include "platform/ProcessControl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <system_error>

namespace {

constexpr int kNameAttempts = 100;

// Why an output that the converter called good is not taken.
QString damagedOutputReason(DjvuFault fault) {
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
    return path.contains(QChar(QChar::ReplacementCharacter)) && !QFileInfo(path).exists() &&
           !QFileInfo(path).isSymLink();
}

}  // namespace

FileConversion::FileConversion(QString source, QString outputPath, QString converter,
                               OutputClaims* claims)
    : source_(std::move(source)),
      wanted_(std::move(outputPath)),
      output_(wanted_),
      converter_(std::move(converter)),
      claims_(claims ? claims : &ownClaims_),
      claim_(claims ? Claim::InPrepare : Claim::AsGiven) {
    result_.outputPath = output_;
}

FileConversion::~FileConversion() {
    removeTemporaryOutput();
}

void FileConversion::useClaimedOutput(const QString& output, bool existedAtClaim) {
    output_ = output;
    result_.outputPath = output_;
    existedAtClaim_ = existedAtClaim;
    claim_ = Claim::Done;
}

namespace {

// The options handed to the converter: "-v" first when its page lines are wanted.
QStringList optionsWithPageLines(const QStringList& options, bool pageLines) {
    const bool hasIt =
        options.contains(QStringLiteral("-v")) || options.contains(QStringLiteral("--verbose"));
    return pageLines && !hasIt ? QStringList{QStringLiteral("-v")} + options : options;
}

}  // namespace

QStringList FileConversion::arguments() const {
    return converterArguments(temp_, source_, threads_,
                              optionsWithPageLines(converterOptions_, pageLines_));
}

QString FileConversion::commandLineText() const {
    return ::commandLineText(converter_, output_, source_, threads_,
                             optionsWithPageLines(converterOptions_, pageLines_));
}

void FileConversion::fail(FailureKind kind, const QString& reason) {
    result_.converted = false;
    result_.failure = kind;
    result_.reason = reason;
    result_.outputPath = output_;
}

QString FileConversion::claimOutput(const QString& source, const QString& wanted,
                                    OutputClaims& claims, bool* repeated) {
    if (repeated) {
        *repeated = false;
    }
    // An output that is the source itself fails before its converter runs, so it takes no
    // name from the other rows.
    if (isSameFile(source, wanted)) {
        return wanted;
    }
    return claims.claimFor(source, wanted, repeated);
}

bool FileConversion::checkSource() {
    if (isUndecodableName(source_)) {
        fail(FailureKind::BadSource, QStringLiteral("the file name is not valid UTF-8; rename it"));
        return false;
    }
    // A source that cannot be reached is told with the system's reason ("No such file or
    // directory"), not with what the converter makes of it.
    std::error_code error;
    [[maybe_unused]] const auto status = std::filesystem::status(fileSystemPath(source_), error);
    if (error) {
        fail(FailureKind::BadSource, QString::fromStdString(error.message()));
        return false;
    }
    // A FIFO, socket or device would keep the converter waiting, possibly for ever.
    const QFileInfo info(source_);
    if (info.exists() && !info.isFile()) {
        fail(FailureKind::BadSource, QStringLiteral("not a regular file"));
        return false;
    }
    return true;
}

bool FileConversion::prepare() {
    if (claim_ != Claim::Done) {
        if (claim_ == Claim::InPrepare) {
            output_ = claimOutput(source_, wanted_, *claims_);
            result_.outputPath = output_;
        } else {
            ownClaims_.claim(output_);  // so that a name taken meanwhile leads to "(2)"
        }
        existedAtClaim_ = QFileInfo::exists(output_);
        claim_ = Claim::Done;
    }
    if (isSameFile(source_, output_)) {
        fail(FailureKind::SameAsSource, QStringLiteral("the result would replace the source file"));
        return false;
    }
    if (!checkSource()) {
        return false;
    }
    if (identity_) {
        identity_ = identityOfSource(source_, identity_->relativePath, identity_->converterOptions);
    }
    if (converter_.isEmpty()) {
        fail(FailureKind::ConverterMissing, QStringLiteral("converter not found"));
        return false;
    }
    if (isWriteProtected(output_)) {
        fail(FailureKind::CannotReplace, writeProtectedReason());
        return false;
    }
    return createTemporaryOutput();
}

QString FileConversion::writeProtectedReason() const {
    return QStringLiteral("%1 is write-protected; it was kept")
        .arg(QDir::toNativeSeparators(output_));
}

bool FileConversion::createTemporaryOutput() {
    const QString folder = QFileInfo(output_).absolutePath();
    removeStaleScratchFiles(folder);
    QString error;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString path = QDir::toNativeSeparators(QDir(folder).filePath(scratchFileName()));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            temp_ = path;
            return true;
        }
        error = file.errorString();
        if (!QFileInfo::exists(path)) {
            break;  // not a name clash: the folder itself refuses
        }
    }
    const QString shortage = descriptorShortage();
    lackedResources_ = !shortage.isEmpty();
    fail(FailureKind::CannotWriteFolder,
         QStringLiteral("cannot create a file in the output folder %1: %2")
             .arg(QDir::toNativeSeparators(folder), lackedResources_ ? shortage : error));
    return false;
}

void FileConversion::removeTemporaryOutput() {
    if (!temp_.isEmpty()) {
        QFile::remove(temp_);
        temp_.clear();
    }
}

const ConversionResult& FileConversion::finish(const ConverterProcess& process) {
    if (temp_.isEmpty()) {
        return result_;  // prepare() failed, or finish() has already run
    }
    const QString errorLine = process.errorLine();
    if (!process.wasStarted()) {
        lackedResources_ = process.startLackedResources();
        fail(FailureKind::StartFailed,
             QStringLiteral("the converter could not be started: ") + process.startFailureText());
    } else if (!process.hasFinished()) {
        fail(FailureKind::Stopped, QStringLiteral("the converter had not ended"));
    } else if (timeLimit_ > 0) {
        fail(FailureKind::TimedOut, QStringLiteral("stopped after %1 s").arg(timeLimit_));
    } else if (process.wasStopped()) {
        fail(FailureKind::Stopped, QStringLiteral("the conversion was stopped"));
    } else if (process.crashed()) {
        fail(FailureKind::Crashed, errorLine.isEmpty() ? QStringLiteral("the converter crashed")
                                   : isDiagnosedReason(errorLine)
                                       ? errorLine
                                       : QStringLiteral("the converter crashed: ") + errorLine);
    } else if (process.exitCode() != 0) {
        fail(FailureKind::ExitCode,
             errorLine.isEmpty()
                 ? QStringLiteral("the converter ended with exit code %1").arg(process.exitCode())
                 : errorLine);
    } else {
        checkResult();
    }
    removeTemporaryOutput();
    return result_;
}

void FileConversion::checkResult() {
    const DjvuCheck structure = checkDjvuFile(temp_);
    if (!structure.isSound()) {
        fail(FailureKind::NoOutput, damagedOutputReason(structure.fault));
        return;
    }
    const PageCount pages = countDjvuPages(temp_);
    if (!pages) {
        fail(FailureKind::NoOutput, QStringLiteral("the converter wrote a DjVu file that "
                                                   "cannot be read"));
        return;
    }
    if (expectedPages_ && *pages != *expectedPages_) {
        const QString found =
            *pages < *expectedPages_
                ? QStringLiteral("the result has %1 of %2 pages").arg(*pages).arg(*expectedPages_)
                : QStringLiteral("the result has %1 pages, its source %2")
                      .arg(*pages)
                      .arg(*expectedPages_);
        fail(FailureKind::WrongPageCount,
             found + (QFileInfo::exists(output_) ? QStringLiteral("; the earlier output was kept")
                                                 : QStringLiteral("; it was not saved")));
        return;
    }
    saveResult(pages);
}

void FileConversion::saveResult(PageCount pages) {
    if (isWriteProtected(output_)) {
        fail(FailureKind::CannotReplace, writeProtectedReason());
        return;
    }
    // The record goes onto the unfinished file, so that it arrives with the result; where
    // the file system keeps no attributes, it follows as a record file once moved.
    const bool recorded = identity_ && recordOnUnfinishedResult(temp_, *identity_);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        // An output that was there when the name was claimed is replaced; one that has
        // appeared since belongs to someone else (another program writing into the same
        // folder) and is kept: the result takes the next free name instead.
        const Outcome<void> moved = moveFile(temp_, output_, existedAtClaim_);
        if (moved.ok()) {
            temp_.clear();
            if (identity_ && !recorded) {
                recordMovedResult(output_, *identity_);
            }
            result_ = ConversionResult{true, FailureKind::None, QString(), output_};
            resultPages_ = pages;
            return;
        }
        if (!moved.failedWith(SystemError::AlreadyExists)) {
            fail(FailureKind::CannotReplace,
                 QStringLiteral("the result could not be saved as %1: %2")
                     .arg(QDir::toNativeSeparators(output_), moved.failure().reason));
            return;
        }
        output_ = claims_->claim(wanted_);
        existedAtClaim_ = false;
    }
    fail(FailureKind::CannotReplace,
         QStringLiteral("the result could not be saved: every name up to %1 is taken")
             .arg(QDir::toNativeSeparators(output_)));
}
