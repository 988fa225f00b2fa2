// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/converter/ConverterProfile.h"

#include <QString>
#include <QStringList>

// Everything particular to Tesseract and to the DjVuLibre tools that hand it the pages: the
// arguments of each program, what its output means, and the names Debian gives its
// languages. Text recognition knows these programs only through this.

// The programs, looked for on the PATH.
QString tesseractProgram();
QString pageRendererProgram();  // ddjvu
QString djvuEditorProgram();    // djvused

// The languages of a "--ocr" value in Tesseract's form, "eng" or "deu+eng"; empty when the
// value is no such list (an empty name, a character outside letters, digits, '_', '-' and
// the '/' of "script/Latin").
QStringList ocrLanguageNames(const QString& languages);

// The usage error for a "--ocr" value that is no such list; empty for one that is.
QString ocrLanguagesFormError(const QString& languages);

// The Debian package that installs a language of Tesseract's: "tesseract-ocr-deu" for
// "deu", "tesseract-ocr-chi-sim" for "chi_sim", "tesseract-ocr-script-latn" for
// "script/Latin".
QString debianPackageForLanguage(const QString& language);

// The languages in the output of "tesseract --list-langs" (after its heading line).
QStringList installedLanguages(const QString& listOutput);

// Why the languages cannot be used with the languages installed: a message naming the
// packages that install the missing ones; empty when all are there.
QString missingLanguagesMessage(const QStringList& wanted, const QStringList& installed);

// The arguments that ask Tesseract to recognise the image, writing "<outputBase>.tsv".
QStringList recognitionArguments(const QString& image, const QString& outputBase,
                                 const QString& languages);
// The arguments that ask ddjvu for page `page` (from 1) of the document as a grey image
// (PGM) at the page's own size and resolution. Grey rather than colour: ddjvu renders it in
// about a tenth less time, Tesseract reads it in about an eighth less (it recognises lines
// from a grey image in any case), and on grey pages, as scans mostly are, it finds exactly the
// same words and boxes. Not ddjvu's bitonal modes: pdf2djvu puts a scanned picture in the
// background layer, which they leave out (the page comes out blank).
QStringList pageImageArguments(const QString& document, int page, const QString& image);
// The name of page `page`'s image in the format pageImageArguments() asks for: "page-12.pgm".
QString pageImageFileName(int page);
// The arguments that run a djvused script on the document.
QStringList djvusedArguments(const QString& document, const QString& script);

// The arguments that ask djvused for the document's number of pages.
QStringList pageCountArguments(const QString& document);

// The profile the recognition's programs run with (see ConverterProcess.h): their own
// threads off (OMP_THREAD_LIMIT=1), as the pages are recognised side by side; the last line
// of the error output as the reason of a failure.
const ConverterProfile& recognitionToolProfile();
