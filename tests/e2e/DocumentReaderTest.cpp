// SPDX-License-Identifier: GPL-3.0-or-later
// The built document reader, the program's reading child: it lies where the program finds
// it, answers the program's requests one line each, and refuses to run by hand.

#include "core/documents/DocumentService.h"
#include "core/documents/ReaderProgram.h"
#include "support/DjvuBytes.h"
#include "support/FileTree.h"
#include "support/ProgramRun.h"

#include "pdfgen/PdfWriter.h"

#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Asks readerProgramFor for the reader's path in the built program's folder, so the test looks
// exactly where that call points.
QString builtReader() {
    return readerProgramFor(QFileInfo(e2e::programPath()).absolutePath());
}

}  // namespace

TEST(DocumentReader, LiesBesideTheBuiltProgramAndAnswersEachRequestWithOneLine) {
    const QString reader = builtReader();
    ASSERT_TRUE(QFileInfo(reader).isExecutable()) << reader.toStdString();
    FileTree tree;
    const QString pdf = tree.path("three.pdf");
    ASSERT_TRUE(pdfgen::writePdf(pdf, pdfgen::simpleDocument(3, "three")));
    const QString page = tree.file("page.djvu", djvubytes::page());
    // The first 20 bytes of a sound page, which the reader must answer with a WrongLength fault.
    const QString cut = tree.file("cut.djvu", djvubytes::page().left(20));

    QProcess process;
    e2e::startOther(process, reader, {QString::fromLatin1(kReadDocumentsArgument)});
    // All four requests are sent before any answer is read, so the answers must come back in
    // request order, one line each.
    for (const QByteArray& request :
         {documentRequest(DocumentRequest::SourcePages, pdf),
          documentRequest(DocumentRequest::ResultCheck, page),
          documentRequest(DocumentRequest::ResultCheck, cut),
          documentRequest(DocumentRequest::SourcePages, tree.path("missing.pdf"))}) {
        process.write(request);
    }
    // Closing input ends the request stream, so the reader can exit and finish can return.
    process.closeWriteChannel();
    const e2e::Outcome outcome = e2e::finish(process);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    const QStringList lines = outcome.out.split(u'\n');
    // The output ends with a line break, so splitting it gives four answers plus one empty string.
    ASSERT_EQ(lines.size(), 5) << outcome.out.toStdString();  // four lines and the last break
    EXPECT_EQ(readPageCountAnswer(lines[0].toLatin1()), 3);
    const ResultReading sound = readResultCheckAnswer(lines[1].toLatin1());
    EXPECT_EQ(sound.fault, DjvuFault::None);
    EXPECT_EQ(sound.pages, 1);
    EXPECT_EQ(readResultCheckAnswer(lines[2].toLatin1()).fault, DjvuFault::WrongLength);
    // A missing source is answered with a bare "-" line rather than a page count.
    EXPECT_EQ(lines[3], QStringLiteral("-"));
}

TEST(DocumentReader, RunByHandItSaysWhatItIsAndEndsWithoutWaitingForRequests) {
    for (const QStringList& arguments :
         {QStringList{}, QStringList{"--help"},
          QStringList{QString::fromLatin1(kReadDocumentsArgument), "extra"}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        QProcess process;
        // Even with its input left open, the reader must exit with code 2 at once, not wait for
        // requests.
        e2e::startOther(process, builtReader(), arguments);  // its input stays open
        const e2e::Outcome outcome = e2e::finish(process);
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_TRUE(outcome.err.contains("not meant to be run by hand"))
            << outcome.err.toStdString();
        EXPECT_TRUE(outcome.out.isEmpty());
    }
}
