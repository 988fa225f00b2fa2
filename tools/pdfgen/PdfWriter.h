// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small PDF writer for test documents, sample documents and benchmark data.
// It writes plain PDF 1.4 by hand: text in the standard Helvetica fonts (not embedded)
// and, on request, one procedurally drawn colour picture per page.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace pdfgen {

enum class PageSize { A4, Letter };

struct Page {
    QString title;       // a bold heading at the top of the page; none when empty
    QStringList lines;   // text lines (Latin-1; other characters print as '?'), wrapped to fit
    bool image = false;  // a generated 300x200 colour picture below the heading
    // The whole page is one grey picture that looks like a scanned page of text (paper
    // grain, lines of dark word shapes, a shadow at the edge), with no text objects at all;
    // title, lines and image are then left out.
    bool scan = false;
};

struct Document {
    QList<Page> pages;
    QString title;  // the document information title
    PageSize pageSize = PageSize::A4;
};

// The complete file contents. A document without pages gets one empty page.
QByteArray toPdf(const Document& doc);

// Writes the document to path (any file name QFile accepts). On failure returns false and,
// when error is given, puts a readable reason there.
bool writePdf(const QString& path, const Document& doc, QString* error = nullptr);

// pageCount pages of text, each saying "<label> - page k of N".
Document simpleDocument(int pageCount, const QString& label);

// pageCount pages of running text (about 20 lines each), like the pages of a book.
Document textDocument(int pageCount, const QString& label);

// pageCount scan-like pages (Page::scan), without any text objects.
Document scannedDocument(int pageCount, const QString& label);

}  // namespace pdfgen
