// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// Everything particular to the DjVuLibre tools that join converted page ranges (djvm,
// djvused, djvudump): their arguments, and the reading of what they print. The join knows
// these programs only through this; nothing here opens a document.

QString bundlerProgram();    // djvm
QString editorProgram();     // djvused
QString structureProgram();  // djvudump

// djvm: one bundled document of the pages of `documents`, in order (included files of the
// same name and contents are kept once).
QStringList bundleArguments(const QString& bundled, const QStringList& documents);
// djvm: the pages of `inserted` appended to `document`, in place. Each inserted page then
// includes `document`'s shared annotation, when it has one.
QStringList appendArguments(const QString& document, const QString& inserted);
// djvused: runs the script file on the document and saves it in place.
QStringList editArguments(const QString& document, const QString& script);
// djvused: prints what one command prints ("ls", "print-outline", "print-meta",
// "output-ant"), text outside ASCII as UTF-8.
QStringList readArguments(const QString& document, const QString& command);
// djvudump: the document's structure.
QStringList structureArguments(const QString& document);

// One entry of a document's directory, as "ls" prints it.
struct DirectoryEntry {
    enum class Kind { Page, Included, SharedAnnotation, Thumbnails };
    Kind kind = Kind::Page;
    QString id;
    QString title;  // pages only: as "T=" shows it, or the id when it shows none
    bool operator==(const DirectoryEntry& other) const {
        return kind == other.kind && id == other.id && title == other.title;
    }
};

// The entries of "ls" output in order; false when a line is not one (an unknown kind, a
// title with a line break).
bool readDirectory(const QString& listing, QList<DirectoryEntry>* entries);

// The files each page includes, by page id, from djvudump's output.
QHash<QString, QStringList> includedFiles(const QString& structure);

// The internal targets of links ("#p0007.djvu", "#7") in "output-ant" or "print-outline"
// output, without the '#'.
QStringList internalTargets(const QString& annotations);

// What a DjVuLibre tool said of its failure: the text of its first "*** [...] text" line
// (the lines after it name its source code), else its last line; empty when it said
// nothing.
QString toolMessage(const QString& output);

// A djvused string: quoted, with '"', '\\' and control characters escaped.
QByteArray editorString(const QString& text);

// The djvused script that gives the pages their titles: `pages` are the document's pages
// from page number `firstNumber` on, as the directory of their range showed them; pages
// whose title is their id are left alone. Empty when there is nothing to set.
QByteArray pageTitleScript(const QList<DirectoryEntry>& pages, int firstNumber);
