// SPDX-License-Identifier: GPL-3.0-or-later
// The command line judges every result by its pages: a converter that drops pages fails the
// file with the counts, and nothing replaces the output.

#include "pdfgen/PdfWriter.h"
#include "support/FakeConverter.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(CommandLinePages, AResultMissingPagesFailsWithTheCounts) {
    QTemporaryDir work;
    const QString out = QDir(work.path()).filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    const QString book = QDir(work.path()).filePath("book.pdf");
    ASSERT_TRUE(pdfgen::writePdf(book, pdfgen::simpleDocument(3, "Book")));
    const QString leaflet = QDir(work.path()).filePath("leaflet.pdf");
    ASSERT_TRUE(pdfgen::writePdf(leaflet, pdfgen::simpleDocument(1, "Leaflet")));

    // Writes a one-page DjVu file, whatever the source.
    const e2e::FakeProgramFolder program(fake::kWriteDjvu);
    const e2e::Outcome outcome = e2e::run(program.arguments(out) << book << leaflet);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains("the result has 1 of 3 pages; it was not saved"))
        << outcome.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath("book.djvu")));
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath("leaflet.djvu")));
}
