// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/documents/DjvuFileCheck.h"
#include "core/documents/PageCount.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// The documents this program reads itself, read in a child process of its own (see
// ReaderChild): the pages of a source (poppler) and the check of a result the converter
// wrote (its structure, then DjVuLibre reading every page's information). A document may
// make a library take gigabytes (a PDF object numbered in the tens of millions in a few
// hundred bytes) or minutes (a sparse file of a gigabyte), or crash it; only a process of its
// own can be held to a memory limit and ended at once, and its crash costs nothing else.
//
// The child is the document reader, a program of its own (tessarine-studio-reader, see
// ReaderProgram.h and ReaderMain.cpp) and the only one that links the PDF and DjVu
// libraries, so that the window and the command line start without loading them. It is
// started with kReadDocumentsArgument and reads requests from its standard input: a letter
// for what is asked, the path, and a NUL byte (a path may hold a line break). Each gets one
// line:
// - 'P', a source's pages: the number of pages, or "-" when they cannot be told;
// - 'D', a written result: the number of pages when the structure is sound and DjVuLibre
//   reads every page's information; "!" and the structure fault's number when the structure
//   is not sound; "-" when DjVuLibre cannot read it.
// Before each request the child limits its own address space: kCountMemoryLimit, and for a
// result twice its size more (the library holds the whole file). An allocation beyond the
// limit fails and the library ends the child; the parent then takes the answer as none.
//
// Who else can write here: the requests come from the program that started the child, over
// a pipe of its own; the files they name may be replaced meanwhile by anyone who can write
// there, which only changes the answer (each file is opened once, without waiting, and read
// from that open file; see countPdfPages and checkDjvuFile). The reader program itself lies
// beside this program or in its installed folder (see ReaderProgram.h).

// The argument the reader program is started with; without it the reader refuses to run, so
// that it never sits waiting for requests in a terminal.
constexpr const char* kReadDocumentsArgument = "--read-documents";

// The address space a reading child may take, and the time one source's count may take.
// Measured with poppler 22 on Linux: the reader program takes 62 MB of address space before
// it reads a document (89 MB when the reader was the program itself, with the window's
// libraries mapped); counting a PDF of 2,000 pages adds less than 1 MB, one of 20,000 pages
// 4 MB (0.1 s), and the same with its cross-reference table lost and rebuilt 4 MB (0.7 s). An
// object numbered 30,000,000 would take 1.2 GB. A sparse file of 1 GB took 79 s to be refused.
constexpr qint64 kCountMemoryLimit = qint64{512} * 1024 * 1024;
constexpr int kCountTimeLimitMs = 20 * 1000;

enum class DocumentRequest : char {
    SourcePages = 'P',
    ResultCheck = 'D',
};

// What the child makes of a written result.
struct ResultReading {
    DjvuFault fault = DjvuFault::Unreadable;  // None: the structure is sound
    PageCount pages;        // every page's information read; nothing when DjVuLibre could not
    bool answered = false;  // false: the child gave no answer (time, memory, a crash)
    QString problem;        // no answer: why, when known (the reader could not be started)
};

// True when the reader program's arguments are those it is started with. Its loop is
// runDocumentService (ReadingService.h).
bool isDocumentServiceCall(int argc, char** argv);

// One request, as the child reads it.
QByteArray documentRequest(DocumentRequest what, const QString& path);

// The answer lines, and their reading (an empty line: no answer).
QByteArray pageCountAnswer(PageCount pages);
PageCount readPageCountAnswer(const QByteArray& line);
QByteArray resultCheckAnswer(const ResultReading& reading);
ResultReading readResultCheckAnswer(const QByteArray& line);
