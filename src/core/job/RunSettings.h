// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/converter/ConverterProfile.h"
#include "core/converter/ConverterThreads.h"

#include <QString>
#include <QStringList>

// What a run hands to every file's job: built once (by the command line from its options,
// by the window for each file from what it reads afresh), never changed afterwards. The
// record of a result's source and the report read the options from here.
struct RunSettings {
    // The program to run; empty when none was found (every file then fails).
    QString converter;
    // Everything particular to that program.
    const ConverterProfile* profile = &pdf2djvuProfile();
    // The user's converter options, vetted against the converter's help (see
    // ConverterOptions.h); passed before "-o".
    QStringList converterOptions;
    // The thread rule, with what the converter's help said and whether the converter gets
    // large memory pages (which decides the threads of light pages).
    ThreadPlan threads;
    // A converter that runs longer fails with "stopped after N s"; 0 sets no limit.
    int timeLimitSeconds = 0;
    // Runs the converter with "-v" and follows its page lines; only for a converter whose
    // help offers it.
    bool pageLines = false;
    // A document whose pages are known is converted as this many page ranges side by side,
    // each by a converter of its own with one thread, and joined into one result (see
    // core/split/SplitConversion.h); when that fails it is converted whole. 1: always whole.
    int splitParts = 1;
    // Where a document would get more than one processor (see ThreadPlan::processorsFor:
    // one file at a time, the last files of a batch, a long one beside short ones) and its
    // pages are known, it is converted as that many page ranges instead, each by a
    // one-thread converter, at least kPagesPerPart pages each (see core/split/PageRanges.h).
    // splitParts above 1 wins.
    bool splitWhereProcessorsIdle = false;
    // The languages Tesseract recognises the text of pages without any in ("eng",
    // "deu+eng"), checked before the run; empty for no recognition.
    QString ocrLanguages;

    // The options recorded with a result as those it was made with (see ResultIdentity.h):
    // the converter options, and "--ocr=LANGUAGES" after them when text is recognised, so
    // that a result made without (or in other languages) is not up to date.
    QStringList recordedOptions() const {
        return ocrLanguages.isEmpty()
                   ? converterOptions
                   : converterOptions + QStringList{QStringLiteral("--ocr=") + ocrLanguages};
    }
};
