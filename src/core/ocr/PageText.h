// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <optional>

// The hidden text of DjVu pages as DjVuLibre's djvused reads and writes it, built from what
// Tesseract recognised; pure text in, text out.
//
// A page's text is one S-expression of nested zones, each with its box in the page's
// pixels, counted from the bottom-left corner (DjVu's origin), the words as quoted strings:
//
//     (page 0 0 2479 3508
//      (para 304 3003 1506 3188
//       (line 305 3131 1114 3188
//        (word 305 3131 456 3188 "How")
//        (word 482 3131 874 3188 "conversion"))))

// One page of a DjVu document as djvused's "dump" of it tells.
struct DjvuPageFacts {
    int width = 0;
    int height = 0;
    bool hasText = false;  // it holds a hidden text chunk (TXTa or TXTz)
};

// The pages of djvused's output for a script of "select N" and "dump" for each page in
// turn: one entry per page form ("FORM:DJVU"), in order; nothing when a page lacks its size.
std::optional<QList<DjvuPageFacts>> pagesFromDump(const QString& dumpOutput);

// The word as a quoted string of djvused's: backslashes and double quotes escaped, control
// characters as octal escapes; all else (UTF-8 included) as it is.
QString quotedDjvuText(const QString& word);

// The hidden text of a page `width` x `height` from Tesseract's TSV output for an image of
// that page (words, their lines and paragraphs; boxes scaled when the image differs in size
// from the page and flipped to DjVu's origin, kept inside the page). Empty when Tesseract
// found no word, or the TSV is not Tesseract's.
QString pageTextFromTsv(const QString& tsv, int width, int height);

// One page's new text for djvusedScript().
struct PageTextEntry {
    int page = 0;  // counted from 1
    QString text;  // as pageTextFromTsv() makes it
};

// A djvused script that sets the pages' texts and saves the document, bundled, as
// `savePath` (the file it was read from stays as it was).
QString djvusedScript(const QList<PageTextEntry>& pages, const QString& savePath);

// A djvused script that dumps pages 1 to `pages` one after another (see pagesFromDump).
QString pageSurveyScript(int pages);
