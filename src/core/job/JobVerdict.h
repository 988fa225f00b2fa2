// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/documents/PageCount.h"
#include "core/job/ConversionResult.h"

#include <QString>

#include <optional>
#include <variant>

class ConverterProcess;
struct ResultReading;

// The judgements a job passes on one file, each a pure reading of the file system or of the
// ended converter.

// Why the file may not be converted at all, before anything is created: the output is the
// source itself, the source is no regular file (a FIFO would keep the converter waiting) or
// cannot be reached, no converter was found, or the output is write-protected. Nothing when
// the converter may run.
std::optional<ConversionResult> refusalBeforeStart(const QString& source, const QString& output,
                                                   const QString& converter);

// The verdict on a converter run that did not end well (never started, not ended, stopped,
// out of time, crashed, a non-zero exit code); nothing for a run that ended well, whose
// result is then checked. A converter that ended as it does when a disk is full, with the
// output folder's or the temporary folder's disk (nearly) full, is said to have found it full.
std::optional<ConversionResult> failureOfConverterRun(const ConverterProcess& process,
                                                      int timeLimitSeconds, const QString& output);

// The pages of the file the converter wrote, when its reading (see ResultChecker) found a
// sound DjVu document (see DjvuFileCheck.h) whose every page DjVuLibre reads, with as many
// pages as its source (when `expected` is known); otherwise the failure.
std::variant<int, ConversionResult> judgeWrittenResult(const ResultReading& reading,
                                                       PageCount expected, const QString& output);

// "... is write-protected; it was kept".
QString writeProtectedReason(const QString& output);
