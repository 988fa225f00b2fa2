// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdfgen/PdfWriter.h"
#include "support/DjvuDump.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Converts the PDF with the real pdf2djvu and returns the number of pages djvudump
// reports, or -1 with a reason in log.
int convertedPageCount(const QString& pdf, const QString& djvuPath, QString* log) {
    QProcess convert;
    // The real pdf2djvu is looked up on the PATH, and "-o" names the DjVu file to write.
    convert.start("pdf2djvu", {"-o", djvuPath, pdf});
    // A timeout, a crash and a nonzero exit code all count as failure, with the converter's error
    // output kept as the reason.
    if (!convert.waitForFinished(60000) || convert.exitStatus() != QProcess::NormalExit ||
        convert.exitCode() != 0) {
        *log = "pdf2djvu failed: " + QString::fromLocal8Bit(convert.readAllStandardError());
        return -1;
    }
    *log = QString::fromLocal8Bit(convert.readAllStandardError());
    const int pages = djvu::pageCount(djvuPath);
    // A negative count from djvu::pageCount means the dump failed, and it is passed on as the -1
    // result.
    if (pages < 0) {
        *log += "djvudump failed";
    }
    return pages;
}

}  // namespace

TEST(PdfWriter, OnePageConvertsToOneDjvuPage) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString error, log;
    ASSERT_TRUE(pdfgen::writePdf(dir.filePath("one.pdf"), pdfgen::simpleDocument(1, "One"), &error))
        << qPrintable(error);
    EXPECT_EQ(convertedPageCount(dir.filePath("one.pdf"), dir.filePath("one.djvu"), &log), 1)
        << qPrintable(log);
    EXPECT_FALSE(log.contains("Error")) << qPrintable(log);
}

TEST(PdfWriter, FivePagesWithPicturesAndUtf8NameConvert) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The title mixes non-ASCII letters with parentheses and a backslash, which have special
    // meaning in PDF string syntax.
    pdfgen::Document doc = pdfgen::simpleDocument(5, QString::fromUtf8("Übersicht (Größe) \\ 5"));
    doc.pages[1].image = true;
    doc.pages[3].image = true;
    // A single 400-character word with no spaces has to be broken across lines.
    doc.pages[3].lines << QString(400, 'w');  // wrapped across several lines
    doc.pageSize = pdfgen::PageSize::Letter;
    // The non-ASCII file name checks that such a path reaches the converter intact.
    const QString pdf = dir.filePath(QString::fromUtf8("fünf Seiten.pdf"));
    QString error, log;
    ASSERT_TRUE(pdfgen::writePdf(pdf, doc, &error)) << qPrintable(error);
    EXPECT_EQ(convertedPageCount(pdf, dir.filePath("five.djvu"), &log), 5) << qPrintable(log);
    EXPECT_FALSE(log.contains("Error")) << qPrintable(log);
    EXPECT_FALSE(log.contains("Warning")) << qPrintable(log);
}

TEST(PdfWriter, CrossReferenceTablePointsAtEveryObject) {
    pdfgen::Document doc = pdfgen::simpleDocument(3, "Offsets");
    doc.pages[0].image = true;
    const QByteArray pdf = pdfgen::toPdf(doc);
    ASSERT_TRUE(pdf.startsWith("%PDF-1.4\n"));
    ASSERT_TRUE(pdf.endsWith("%%EOF\n"));

    const QRegularExpressionMatch start =
        QRegularExpression("startxref\n(\\d+)\n%%EOF\n$").match(QString::fromLatin1(pdf));
    ASSERT_TRUE(start.hasMatch());
    const int xref = start.captured(1).toInt();
    ASSERT_EQ(pdf.mid(xref, 5), "xref\n");
    const QList<QByteArray> head = pdf.mid(xref).split('\n');
    // The second line of the table is the subsection header "0 <count>", so its second number is
    // the number of entries.
    const int count = head[1].split(' ')[1].toInt();
    ASSERT_GT(count, 1);
    // Entries begin after "xref" and the header line, plus their two newlines. Each entry is
    // exactly 20 bytes, which lets the loop step by fixed offsets.
    int entry = xref + head[0].size() + head[1].size() + 2;
    // Entry 0 is the head of the free list, not an object.
    EXPECT_EQ(pdf.mid(entry, 20), "0000000000 65535 f \n");
    for (int number = 1; number < count; ++number) {
        entry += 20;
        const QByteArray line = pdf.mid(entry, 20);
        ASSERT_TRUE(line.endsWith(" 00000 n \n")) << line.constData();
        const QByteArray header = QByteArray::number(number) + " 0 obj\n";
        // The first 10 digits of an in-use entry are a byte offset, which must land exactly on
        // "<number> 0 obj".
        EXPECT_EQ(pdf.mid(line.left(10).toInt(), header.size()), header) << number;
    }
}

TEST(PdfWriter, ScannedPagesAreOneGreyPictureWithoutText) {
    const pdfgen::Document scan = pdfgen::scannedDocument(2, "Scan");
    ASSERT_EQ(scan.pages.size(), 2);
    const QByteArray pdf = pdfgen::toPdf(scan);
    // Two pages give two image objects and two grey colour spaces, and a single page tree counts 2
    // pages. The absence of " Tj" shows that no text is drawn.
    EXPECT_EQ(pdf.count("/Subtype /Image"), 2);
    EXPECT_EQ(pdf.count("/ColorSpace /DeviceGray"), 2);
    EXPECT_EQ(pdf.count("/Count 2"), 1);
    EXPECT_FALSE(pdf.contains(" Tj")) << "no text objects";

    // Mixed with text pages, every page converts.
    pdfgen::Document mixed = pdfgen::textDocument(2, "Book");
    // Two text pages and two scanned pages make the 4 pages the converter must report.
    mixed.pages += scan.pages;
    QTemporaryDir dir;
    QString error, log;
    ASSERT_TRUE(pdfgen::writePdf(dir.filePath("mixed.pdf"), mixed, &error)) << qPrintable(error);
    EXPECT_EQ(convertedPageCount(dir.filePath("mixed.pdf"), dir.filePath("mixed.djvu"), &log), 4)
        << qPrintable(log);
    EXPECT_FALSE(log.contains("Error")) << qPrintable(log);
}
