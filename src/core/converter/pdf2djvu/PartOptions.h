// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What pdf2djvu needs to convert a document as page ranges that join into the document a
// whole conversion gives (see core/split/PartJoin.h). What was measured with pdf2djvu 0.9.18:
// - "--pages=A-B" converts those pages only, each under the page id and title it has in the
//   whole document (the id is made from the PDF's page number; a width of "*" is that of
//   the document's last page), and with every link as in the whole document, also to pages
//   of other ranges.
// - Every range gets the whole document's outline and metadata. The metadata lives in a
//   shared annotation file every page includes; a join keeps that of the first range only,
//   so the other ranges are converted with "--no-metadata --no-outline": their pages then
//   include nothing (with "--verbatim-metadata" an empty shared annotation is still
//   written, but no page includes it, and a join leaves it out).
// - The variable "dpage" of the page id and title templates counts the pages converted, so
//   it restarts in every range; a width of "*" for a title's "label" may depend on the
//   labels of the range. Documents converted with such templates are not split.

// Why a document converted with these (vetted) user options cannot be converted as ranges;
// empty when it can.
QString splitRefusal(const QStringList& options);

// The converter options of the range from `firstPage` to `lastPage`: the user's options,
// then the range, and for every range but the first the options that leave out the
// metadata and the outline.
QStringList partConverterOptions(const QStringList& options, int firstPage, int lastPage,
                                 bool firstRange);

// What a page of the first range costs against a page of the others (see pageRanges). With
// the metadata, pdf2djvu makes every page include the shared annotation, one more program
// per page: on a book of text with large memory pages, 1.15 times the processor time of a
// page without (measured on 120-page ranges of a 240-page book, pdf2djvu 0.9.18). On heavy
// pages (pictures, scans) the same extra is a few hundredths of a page and is left out, as
// it is when the user's options leave out the metadata.
double firstRangePageCost(const QStringList& options, bool lightPages);
