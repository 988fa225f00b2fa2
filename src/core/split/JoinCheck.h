// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The cheap proof that page ranges were joined into the document a whole conversion gives,
// made only from what DjVuLibre's tools printed about the ranges and the joined document
// (see JoinTools.h); nothing here opens a document.

// What was read from the ranges, in order.
struct RangeFacts {
    QStringList directories;  // "ls" of every range
    QString outline;          // "print-outline" of the first range (every range has it)
    QString metadata;         // "print-meta" of the first range
};

// What was read from the joined document.
struct JoinedFacts {
    QString directory;    // "ls"
    QString outline;      // "print-outline"
    QString metadata;     // "print-meta"
    QString annotations;  // "output-ant": every page's own annotations
    QString structure;    // djvudump
};

// Why the joined document is not proven the same; empty when it is:
// - its pages are those of the ranges in order, with the same ids and titles, no id twice;
// - its other files are those of the first range: the shared annotation once, nothing
//   included twice;
// - every page includes the shared annotation (when there is one) and nothing else;
// - its outline and metadata are those of the first range;
// - every internal target of its links and its outline is one of its pages.
QString joinFault(const RangeFacts& ranges, const JoinedFacts& joined);
