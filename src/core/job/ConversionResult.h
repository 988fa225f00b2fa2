// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ocr/RecognitionTally.h"

#include <QString>

#include <optional>
#include <utility>

// How a file's conversion failed; None for a converted file.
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

// The verdict on one file.
struct ConversionResult {
    bool converted = false;
    FailureKind failure = FailureKind::None;
    QString reason;      // for the user; empty when converted
    QString outputPath;  // the file written (or that would have been)
    // What the text recognition did (see RunSettings::ocrLanguages); none without it.
    std::optional<RecognitionTally> recognition = std::nullopt;
    // How a document that was to be converted as page ranges was converted: "in N parts", or
    // "whole" and why; empty for a document converted whole as asked.
    QString howConverted = QString();

    static ConversionResult failed(FailureKind kind, QString why, QString output) {
        return ConversionResult{false,        kind,     std::move(why), std::move(output),
                                std::nullopt, QString()};
    }
    static ConversionResult madeAt(QString output) {
        return ConversionResult{true,         FailureKind::None, QString(), std::move(output),
                                std::nullopt, QString()};
    }
};
