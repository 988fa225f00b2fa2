// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/batch/Shard.h"

#include <QString>
#include <QStringList>

// The options of a conversion from the command line (see CommandLine.h for how they are
// read).
struct ConvertRequest {
    QStringList paths;     // files taken as they are, folders scanned
    QString outputFolder;  // empty with besideSource
    bool besideSource = false;
    QString extension = QStringLiteral("pdf");
    int jobs = 1;
    int threads = 0;            // per converter; 0 = shared out by threadsForConverter()
    Shard shard;                // the part of the files that this run converts
    bool skipExisting = false;  // leave files whose result is complete and newer alone
    QString reportFile;         // one JSON line per ended file; "-" for standard output
    int timeoutSeconds = 0;     // a converter running longer is stopped; 0 for no limit
    bool quiet = false;         // only failures and the summary on the error output
    // Passed to the converter for every file before "-o", in this order; what needs no
    // converter to refuse is refused by parseCommandLine(), the rest against the converter's
    // help before anything is converted (see ConverterOptions.h).
    QStringList converterOptions;
    // The languages of Tesseract's that the text of pages without any is recognised in
    // ("eng", "deu+eng"); empty for no recognition. Checked before anything is converted.
    QString ocrLanguages;
    QString programFolder;  // where the shipped converter is looked for
};
