// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// What the split tests do with the real tools: convert with pdf2djvu (whole, or as ranges
// side by side), join with PartJoin, and read what a reader sees of a document.
namespace split_test {

// True when pdf2djvu and DjVuLibre's tools are installed.
bool haveTools();

// Runs the program with the arguments (no shell) and returns what it printed on its
// output; an empty result and a note in `failure` when it did not end well.
QByteArray runTool(const QString& program, const QStringList& arguments, QString* failure);

// Converts the source whole into `output`; the converter's failure, or empty.
QString convertWhole(const QString& source, const QStringList& options, const QString& output);

// Converts the source's `pages` as `parts` ranges side by side, into "range-N.djvu" in
// `folder`, with the options a split conversion gives each; the names, empty on failure.
QStringList convertRanges(const QString& source, const QStringList& options, int pages, int parts,
                          const QString& folder, QString* failure);

// Joins the ranges with PartJoin into `joinedName` in `folder`; its failure, or empty.
QString joinRanges(const QString& folder, const QStringList& ranges, const QString& joinedName);

// What a reader sees of a document, by name: "n", "ls" (the size of the shared annotation
// left out), "djvutxt", "print-outline", "print-meta", "print-ant" (every page's),
// "ddjvu" (every page's rendering, hashed) and "shared annotation" (its XMP packet's
// times and random ids left out): what pdf2djvu makes the same in two whole conversions.
QMap<QString, QByteArray> readerFacts(const QString& document);

// The number of pages of a DjVu document, 0 when it cannot be read.
int djvuPages(const QString& document);

}  // namespace split_test
