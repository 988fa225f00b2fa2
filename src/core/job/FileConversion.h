// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/documents/PageCount.h"
#include "core/results/ResultIdentity.h"
#include "core/results/OutputClaims.h"

#include <QString>
#include <QStringList>

#include <optional>

class ConverterProcess;

enum class FailureKind {
    None,
    SameAsSource,       // the output would overwrite the source; the converter is not run
    BadSource,          // not a regular file, or a name that is no valid text; not run
    ConverterMissing,   // no converter was found
    CannotWriteFolder,  // no file can be created in the output folder
    StartFailed,        // the converter could not be started
    Crashed,            // the converter ended by a signal
    ExitCode,           // the converter ended with a non-zero exit code
    NoOutput,           // the converter ended well but wrote no complete DjVu file, or one
                        // whose structure is damaged or that DjVuLibre cannot read
    WrongPageCount,     // the result's pages differ from its source's; the output was kept
    CannotReplace,      // the result could not be put in place of the output file (which
                        // may be write-protected)
    Stopped,            // the conversion was stopped
    TimedOut,           // the converter was stopped when it ran out of time
    NowhereToSave,      // no place for the result was chosen; not run
};

struct ConversionResult {
    bool converted = false;
    FailureKind failure = FailureKind::None;
    QString reason;      // for the user; empty when converted
    QString outputPath;  // the file written (or that would have been)
};

// The safe conversion of one file. The converter writes into a new temporary file in the
// output folder, and only a proven result replaces the output file: a sound DjVu document
// (see DjvuFileCheck.h) that DjVuLibre reads, with as many pages as its source when the
// source's count is known (setExpectedPages). So a failed or
// stopped conversion never leaves a half-written file or destroys an earlier result. Only a
// regular file is handed to the converter. A write-protected output is kept (the file
// fails), and an output that did not exist when its name was claimed is never replaced: a
// file that has appeared there since (written by another program) stays, and the result
// takes the next free name.
//
//     FileConversion file(source, output, findConverter(folder), &claims);
//     if (file.prepare()) {
//         process.setScratchFile(file.temporaryOutput());
//         process.start(file.program(), file.arguments());
//         ... when the process has finished:
//         file.finish(process);
//     }
//     report.add(file.source(), file.result());
class FileConversion {
public:
    // converter: the program to run, empty when none was found. claims: the run's taken
    // output names, from which prepare() claims the output; null when the output name is to
    // be used as it is.
    FileConversion(QString source, QString outputPath, QString converter,
                   OutputClaims* claims = nullptr);
    ~FileConversion();

    FileConversion(const FileConversion&) = delete;
    FileConversion& operator=(const FileConversion&) = delete;

    // The output has already been claimed from the claims given to the constructor (the
    // batch runner claims every row's output before the first starts): `output` is the
    // claimed name, and `existedAtClaim` whether a file of that name existed at that moment.
    // Call before prepare().
    void useClaimedOutput(const QString& output, bool existedAtClaim);

    // Checks that the converter may run and creates its temporary output. Returns false,
    // with result() telling why, when the file has already failed.
    bool prepare();

    // The output name a row takes in a run: the wanted one, or the first free numbered
    // variant of it; a row with the same source file and wanted output as an earlier one
    // shares its output, and *repeated is then set. Every row claims in list order, whether
    // or not it is converted now.
    static QString claimOutput(const QString& source, const QString& wanted, OutputClaims& claims,
                               bool* repeated = nullptr);

    QString source() const { return source_; }
    // The output file; after prepare() possibly a numbered variant of the one asked for.
    QString outputPath() const { return output_; }
    QString temporaryOutput() const { return temp_; }
    QString program() const { return converter_; }
    // Threads the converter is asked to use ("-j N"); 0, the default, leaves the option out.
    void setThreads(int threads) { threads_ = threads; }
    int threads() const { return threads_; }
    // The user's converter options, passed as they are before "-o"; checked beforehand (see
    // ConverterOptions.h).
    void setConverterOptions(const QStringList& options) { converterOptions_ = options; }
    const QStringList& converterOptions() const { return converterOptions_; }
    // Runs the converter with "-v", so that it tells each page on its error output (see
    // ConverterProgress.h); only for a converter whose help offers it. Off by default.
    void setPageLines(bool on) { pageLines_ = on; }
    QStringList arguments() const;
    // The command line as shown to the user, with the real output path.
    QString commandLineText() const;

    // Records with the result what it is made from (see ResultIdentity.h): the source's path
    // below its scanned folder and the converter options; its size and modification time are
    // read when prepare() runs, before the converter reads the source. Call before prepare().
    void recordIdentity(const SourceIdentity& identity) { identity_ = identity; }
    // The source's pages as far as known (see PageCounter); finish() then takes a result only
    // with as many. Empty, the default, leaves the converter's verdict alone.
    void setExpectedPages(PageCount pages) { expectedPages_ = pages; }
    PageCount expectedPages() const { return expectedPages_; }

    // The converter was stopped because it ran longer than the limit; finish() then tells so.
    void setTimeLimitReached(int seconds) { timeLimit_ = seconds; }

    // Judges the ended converter run: moves a proven DjVu result onto the output file, or
    // removes the temporary output and records the failure.
    const ConversionResult& finish(const ConverterProcess& process);
    const ConversionResult& result() const { return result_; }
    // The result's pages as DjVuLibre counts them, once finish() has found a sound result;
    // empty before and for a failed file.
    PageCount resultPages() const { return result_.converted ? resultPages_ : std::nullopt; }

    // True when prepare() or the converter's start failed because the system was short of
    // file descriptors, processes or memory; trying again later may succeed.
    bool lackedResources() const { return lackedResources_; }

private:
    enum class Claim { InPrepare, AsGiven, Done };

    void fail(FailureKind kind, const QString& reason);
    bool checkSource();
    bool createTemporaryOutput();
    void removeTemporaryOutput();
    void checkResult();
    void saveResult(PageCount pages);
    QString writeProtectedReason() const;

    QString source_;
    QString wanted_;  // the output asked for; numbered variants are made from it
    QString output_;
    QString converter_;
    OutputClaims ownClaims_;
    OutputClaims* claims_;
    Claim claim_;
    bool existedAtClaim_ = false;
    bool lackedResources_ = false;
    int timeLimit_ = 0;
    QString temp_;
    std::optional<SourceIdentity> identity_;
    int threads_ = 0;
    QStringList converterOptions_;
    bool pageLines_ = false;
    PageCount expectedPages_;
    PageCount resultPages_;
    ConversionResult result_;
};
