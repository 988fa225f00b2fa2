/*
 * Carries one file through a conversion. prepare() claims the output name, rejects an output that
 * is the source itself or a missing converter, and creates an empty hidden temporary file in the
 * output's folder. The converter writes to that temporary file through arguments(); the caller
 * then hands the ended process to finish(). finish() turns the process's end into a
 * ConversionResult, and only a zero exit with a complete DjVu file is renamed onto the output. On
 * every other path the temporary file is removed, and the destructor removes it when finish()
 * never ran.
 */
#include "core/convert/FileConversion.h"

#include "core/convert/ConverterCommand.h"
#include "core/convert/ConverterProcess.h"
#include "core/convert/DjvuFileCheck.h"
#include "core/paths/OutputClaims.h"
#include "core/paths/PathIdentity.h"
#include "core/report/ErrorReport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <system_error>

namespace {

// Each attempt draws a fresh random name, so the folder is given up on only after 100 clashes in a
// row, or at once when it refuses for another reason.
constexpr int kNameAttempts = 100;

// A fresh ASCII name, so that the converter never has to cope with the encoding of the
// output's own name; hidden, and marked as unfinished.
QString temporaryName() {
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = QStringLiteral(".tessarine-");
    for (int i = 0; i < 8; ++i) {
        // 36 choices for each of 8 characters, which makes clashes with an existing name rare.
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(36)]);
    }
    return name + QStringLiteral(".part");
}

// Why an output that the converter called good is not taken.
QString incompleteOutputReason(const QString& path) {
    QFile file(path);
    // A file that starts like a DjVu form but failed the completeness check is reported as
    // incomplete. An empty, unreadable or foreign file is reported as no output.
    if (file.open(QIODevice::ReadOnly) && file.read(8) == QByteArrayLiteral("AT&TFORM")) {
        return QStringLiteral("the converter wrote an incomplete DjVu file");
    }
    return QStringLiteral("the converter wrote no DjVu output");
}

}  // namespace

FileConversion::FileConversion(QString source, QString outputPath, QString converter,
                               OutputClaims* claims)
    : source_(std::move(source)),
      output_(std::move(outputPath)),
      converter_(std::move(converter)),
      claims_(claims) {
    // Until prepare() claims a name, the result names the wanted output.
    result_.outputPath = output_;
}

FileConversion::~FileConversion() {
    removeTemporaryOutput();
}

QStringList FileConversion::arguments() const {
    return converterArguments(temp_, source_, threads_);
}

QString FileConversion::commandLineText() const {
    return ::commandLineText(converter_, output_, source_, threads_);
}

void FileConversion::fail(FailureKind kind, const QString& reason) {
    result_.converted = false;
    result_.failure = kind;
    result_.reason = reason;
    // A failed result still names the output, so the report can show where the file would have
    // gone.
    result_.outputPath = output_;
}

QString FileConversion::claimOutput(const QString& source, const QString& wanted,
                                    OutputClaims& claims) {
    // An output that is the source itself fails before its converter runs, so it takes no
    // name from the other rows.
    return isSameFile(source, wanted) ? wanted : claims.claim(wanted);
}

bool FileConversion::prepare() {
    if (claims_) {
        // The same-file test below runs after the claim, because the claimed name is the one that
        // would be written.
        output_ = claimOutput(source_, output_, *claims_);
        result_.outputPath = output_;
    }
    if (isSameFile(source_, output_)) {
        fail(FailureKind::SameAsSource, QStringLiteral("the result would replace the source file"));
        return false;
    }
    if (converter_.isEmpty()) {
        fail(FailureKind::ConverterMissing, QStringLiteral("converter not found"));
        return false;
    }
    return createTemporaryOutput();
}

bool FileConversion::createTemporaryOutput() {
    const QString folder = QFileInfo(output_).absolutePath();
    QString error;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString path = QDir::toNativeSeparators(QDir(folder).filePath(temporaryName()));
        QFile file(path);
        // NewOnly fails when the name already exists, so no file already there is ever truncated.
        // The empty file holds the name until the converter writes to it.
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
    fail(FailureKind::CannotWriteFolder,
         QStringLiteral("cannot create a file in the output folder %1: %2")
             .arg(QDir::toNativeSeparators(folder), error));
    return false;
}

void FileConversion::removeTemporaryOutput() {
    if (!temp_.isEmpty()) {
        QFile::remove(temp_);
        temp_.clear();
    }
}

// A second call returns the first result unchanged, because every path below leaves temp_ empty.
const ConversionResult& FileConversion::finish(const ConverterProcess& process) {
    if (temp_.isEmpty()) {
        return result_;  // prepare() failed, or finish() has already run
    }
    const QString errorLine = process.errorLine();
    // The causes are tested from earliest to latest: never started, still running, stopped,
    // crashed, nonzero exit, and then the output itself. Only the first that applies gives the
    // reason.
    if (!process.wasStarted()) {
        fail(FailureKind::StartFailed,
             QStringLiteral("the converter could not be started: ") +
                 errorDescription(process.startError() ? process.startError()
                                                       : ErrorNumber::InvalidCall));
    } else if (!process.hasFinished()) {
        fail(FailureKind::Stopped, QStringLiteral("the converter had not ended"));
    } else if (process.wasStopped()) {
        fail(FailureKind::Stopped, QStringLiteral("the conversion was stopped"));
    } else if (process.crashed()) {
        fail(FailureKind::Crashed, errorLine.isEmpty()
                                       ? QStringLiteral("the converter crashed")
                                       : QStringLiteral("the converter crashed: ") + errorLine);
    } else if (process.exitCode() != 0) {
        // When the converter printed an error line, that line stands in for the exit code in the
        // reason.
        fail(FailureKind::ExitCode,
             errorLine.isEmpty()
                 ? QStringLiteral("the converter ended with exit code %1").arg(process.exitCode())
                 : errorLine);
    } else if (!isCompleteDjvuFile(temp_)) {
        fail(FailureKind::NoOutput, incompleteOutputReason(temp_));
    } else {
        std::error_code error;
        // The temporary file lies in the output's folder, so the rename replaces an earlier output
        // of that name without copying. Until the rename, that earlier output is untouched.
        std::filesystem::rename(fileSystemPath(temp_), fileSystemPath(output_), error);
        if (error) {
            fail(FailureKind::CannotReplace,
                 QStringLiteral("the result could not be saved as %1: %2")
                     .arg(output_, QString::fromStdString(error.message())));
        } else {
            // temp_ is cleared before the cleanup below, so that the renamed result is not
            // deleted.
            temp_.clear();
            result_ = ConversionResult{true, FailureKind::None, QString(), output_};
        }
    }
    // Removes the partly written temporary file after any failure. After a success nothing is left
    // to remove.
    removeTemporaryOutput();
    return result_;
}
