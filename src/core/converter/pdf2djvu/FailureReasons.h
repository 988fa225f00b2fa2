// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// Why pdf2djvu failed, read from its error output.

// The line of the error output that says why it failed: the first one that is not progress
// (a document name with a colon, "- page ..." lines, figures) or a warning, else the first
// line; empty when there are none. A message that quotes a value holding a line break comes
// in several lines and is joined back ("\n" for each break); control characters are shown
// escaped ("\t", "\x1b").
// A converter that could not write its temporary files (pdf2djvu ends with an uncaught
// std::__ios_failure then) gives "the temporary folder is full (...)" with what it said.
QString reasonFromErrorOutput(const QStringList& lines);

// True for a reason that reasonFromErrorOutput diagnosed itself rather than took from the
// converter; it says why the converter failed, however the converter ended.
bool isDiagnosedReason(const QString& reason);
