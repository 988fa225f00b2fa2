// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// What a command-line run did, told at its end with one word for each outcome, the words
// of the progress lines and of the report: converted, skipped as up to date, failed, left
// out (by the scan), and for a stopped run stopped while converting and not started.
struct SummaryFacts {
    int files = 0;  // handed to the converter, and skipped as up to date
    int converted = 0;
    int skipped = 0;         // skipped as up to date
    QStringList failed;      // "name: reason" for each file that was not converted
    int stoppedFiles = 0;    // of those, the ones stopped while converting
    QStringList notStarted;  // the names of the files the stop left out
    QStringList leftOut;     // what the scan left out, as printed
    bool stopped = false;    // the run was stopped before it ended
    qint64 elapsedMs = 0;
    struct Sizes {
        QString name;
        qint64 sourceBytes = 0;
        qint64 resultBytes = 0;
    };
    QList<Sizes> convertedSizes;  // of each converted file
    // Text recognition (--ocr): whether any file had it, the pages that got text and those
    // that had it already, and "name: page 3, 5 (page 3: tesseract crashed)" for each file
    // with pages left without text.
    bool textRecognised = false;
    int recognisedPages = 0;
    int pagesWithText = 0;
    QStringList pagesLeftWithoutText;
};

// The summary, one line or more, each ending in a newline:
//
//     Converted 7 of 7 files in 3:12 (41.2 MB → 9.8 MB, 24 %).
//
//     Converted 5 of 7 files in 3:12 (1 skipped as up to date, 1 failed); 1 left out by
//     the scan.
//     The converted files: 41.2 MB → 9.8 MB, 24 %.
//     Not converted:
//       a.pdf: reason
//     Left out by the scan:
//       left out file b.pdf: not a regular file
//
// With text recognition, after the sizes:
//
//     Text recognised on 12 pages; 3 had text already.
//     Pages left without text:
//       scan.pdf: page 4 (page 4: tesseract was stopped after 60 s)
QString runSummary(const SummaryFacts& tally);
