// SPDX-License-Identifier: GPL-3.0-or-later
// The command line judges every result by its pages: a converter that drops pages fails the
// file with the counts, and nothing replaces the output. A document alone runs as page
// ranges side by side.

#include "cli/RunFigures.h"
#include "pdfgen/PdfWriter.h"
#include "support/FakeConverter.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>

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
    const QString report = QDir(work.path()).filePath("report.jsonl");
    const e2e::Outcome outcome =
        e2e::run(program.arguments(out) << "--report" << report << book << leaflet);
    EXPECT_EQ(outcome.exitCode, 1) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains("the result has 1 of 3 pages; it was not saved"))
        << outcome.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(out).filePath("book.djvu")));
    EXPECT_TRUE(QFileInfo::exists(QDir(out).filePath("leaflet.djvu")));

    // The report tells each source's size and pages.
    QFile lines(report);
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    QMap<QString, QJsonObject> bySource;
    for (const QByteArray& line : lines.readAll().split('\n')) {
        if (!line.isEmpty()) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            bySource.insert(QFileInfo(object["source"].toString()).fileName(), object);
        }
    }
    ASSERT_EQ(bySource.size(), 2);
    EXPECT_EQ(bySource["book.pdf"]["pages"].toInteger(), 3);
    EXPECT_EQ(bySource["book.pdf"]["source_bytes"].toInteger(), QFileInfo(book).size());
    EXPECT_EQ(bySource["leaflet.pdf"]["pages"].toInteger(), 1);
    EXPECT_EQ(bySource["leaflet.pdf"]["source_bytes"].toInteger(), QFileInfo(leaflet).size());
}

// With the real converter, run with -v: its page lines show progress and never fail a file.
TEST(CommandLinePages, ARealRunTellsTheSizesAndNamesAResultLargerThanItsSource) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdf2djvu")).isEmpty()) {
        GTEST_SKIP() << "pdf2djvu is not installed";
    }
    QTemporaryDir work;
    const QString out = QDir(work.path()).filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    // pdf2djvu makes text pages larger than such a small PDF.
    const QString book = QDir(work.path()).filePath("book.pdf");
    ASSERT_TRUE(pdfgen::writePdf(book, pdfgen::textDocument(3, "Book")));
    const QString report = QDir(work.path()).filePath("report.jsonl");
    const e2e::Outcome outcome =
        e2e::run({"--convert", "--output-dir", out, "--report", report, book});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    const qint64 sourceBytes = QFileInfo(book).size();
    const qint64 resultBytes = QFileInfo(QDir(out).filePath("book.djvu")).size();
    ASSERT_GT(resultBytes, sourceBytes);
    const QString sizes = byteSizeText(sourceBytes) + " \u2192 " + byteSizeText(resultBytes);
    EXPECT_TRUE(outcome.err.contains("Converted 1 of 1 file in ")) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains("(" + sizes + ", ")) << outcome.err.toStdString();
    EXPECT_TRUE(outcome.err.contains("larger than its PDF: book.pdf (" + sizes + ")"))
        << outcome.err.toStdString();
    QFile lines(report);
    ASSERT_TRUE(lines.open(QIODevice::ReadOnly));
    const QJsonObject line = QJsonDocument::fromJson(lines.readLine()).object();
    EXPECT_EQ(line["status"].toString(), "converted");
    EXPECT_EQ(line["reason"].toString(), "");
    EXPECT_EQ(line["pages"].toInteger(), 3);
}

// A document that would get several processors converts as page ranges side by side, one
// converter each, at least four pages a range, unless the user fixed the converter's
// threads; the report tells how, and the result holds every page.
TEST(CommandLinePages, ADocumentAloneRunsAsPageRangesSideBySide) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdf2djvu")).isEmpty()) {
        GTEST_SKIP() << "pdf2djvu is not installed";
    }
    const int processors = std::max(1, QThread::idealThreadCount());
    const QString inParts = QStringLiteral("in %1 parts").arg(std::min(processors, 3));
    struct Case {
        const char* name;
        int pages;
        QStringList options;
        QString convertedAs;
    };
    const Case cases[] = {
        {"book", 12, {"--jobs", "1"}, processors > 1 ? inParts : QStringLiteral("whole")},
        {"leaflet", 5, {"--jobs", "1"}, QStringLiteral("whole")},  // too short for two ranges
        {"fixed", 12, {"--jobs", "1", "--threads", "1"}, QStringLiteral("whole")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir work;
        const QString source = QDir(work.path()).filePath(QStringLiteral("%1.pdf").arg(c.name));
        ASSERT_TRUE(pdfgen::writePdf(source, pdfgen::textDocument(c.pages, c.name)));
        const QString report = QDir(work.path()).filePath("report.jsonl");
        const e2e::Outcome outcome = e2e::run(
            QStringList{"--convert", "--output-dir", work.path(), "--report", report, source}
            << c.options);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        const QJsonObject line = QJsonDocument::fromJson(fake::readAll(report)).object();
        EXPECT_EQ(line["converted_as"].toString(), c.convertedAs);
        QProcess djvused;
        djvused.start("djvused",
                      {"-e", "n", QDir(work.path()).filePath(QString(c.name) + ".djvu")});
        ASSERT_TRUE(djvused.waitForFinished(60000));
        EXPECT_EQ(djvused.readAllStandardOutput().trimmed().toInt(), c.pages);
    }
}
