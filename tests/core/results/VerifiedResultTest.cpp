// SPDX-License-Identifier: GPL-3.0-or-later
// A result replaces its output only with every page of its source, when the source's pages
// can be counted; otherwise the converter's verdict and the result's structure decide.

#include "core/converter/ConverterLocator.h"
#include "core/documents/PageReading.h"
#include "core/job/ConversionJob.h"

#include "support/DjvuBytes.h"
#include "support/DjvuDump.h"
#include "support/FakeConverter.h"

#include "pdfgen/PdfWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test gets its own temporary folder, with out for outputs and bin for converters.
class VerifiedResultTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("out"));
        ASSERT_TRUE(QDir(dir.path()).mkpath("bin"));
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // Writes a PDF with the given number of pages and returns its path. A failed write is
    // reported, but the path is returned all the same.
    QString pdf(const QString& name, int pages) const {
        EXPECT_TRUE(pdfgen::writePdf(path(name), pdfgen::simpleDocument(pages, name)));
        return path(name);
    }
    // A stand-in converter that ends well after writing `result` as its output.
    QString writing(const QByteArray& result) {
        EXPECT_TRUE(fake::writeFile(path("bin/result.djvu"), result));
        return fake::writeConverter(path("bin"), "conv", "cat \"$HERE/result.djvu\" > \"$2\"");
    }
    // Converts as a batch engine does: with the source's pages as counted beforehand.
    ConversionResult convert(const QString& source, const QString& output, const QString& program,
                             PageCount* resultPages = nullptr) {
        fake::OneFileJob file(source, output, program);
        // Counting before the run lets the job compare the result's pages with the source's.
        file.countPages();
        const ConversionResult result = file.run();
        if (resultPages) {
            *resultPages = file.job().resultPages();
        }
        return result;
    }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(VerifiedResultTest, StandInThatDropsPagesFailsAndTheEarlierOutputStays) {
    const QString source = pdf("three.pdf", 3);
    struct Case {
        const char* name;
        QByteArray earlier;  // empty: no earlier output
        QByteArray result;
        QString reason;
    };
    const std::vector<Case> cases = {
        {"one page for three, over an earlier output", "earlier result", djvubytes::page(),
         "the result has 1 of 3 pages; the earlier output was kept"},
        {"one page for three, nothing earlier", QByteArray(), djvubytes::page(),
         "the result has 1 of 3 pages; it was not saved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString output = path("out/three.djvu");
        // Clears the output the previous case left behind.
        QFile::remove(output);
        if (!c.earlier.isEmpty()) {
            ASSERT_TRUE(fake::writeFile(output, c.earlier));
        }
        // One page is written for a three-page source, so the page check turns the converter's
        // success into WrongPageCount.
        const ConversionResult result = convert(source, output, writing(c.result));
        EXPECT_FALSE(result.converted);
        EXPECT_EQ(result.failure, FailureKind::WrongPageCount);
        EXPECT_EQ(result.reason, c.reason);
        // With an earlier output, its bytes stay unchanged; without one, no output appears.
        EXPECT_EQ(QFileInfo::exists(output), !c.earlier.isEmpty());
        EXPECT_EQ(fake::readAll(output), c.earlier);
        // The rejected result is not left behind as a part file either.
        EXPECT_TRUE(fake::leftoverParts(path("out")).isEmpty());
    }
}

TEST_F(VerifiedResultTest, WithoutACountTheConvertersVerdictDecides) {
    ASSERT_TRUE(fake::writeFile(path("damaged.pdf"), "%PDF-1.4 no objects, no cross-references"));
    ASSERT_EQ(countPdfPages(path("damaged.pdf")), std::nullopt);
    PageCount pages;
    // With no count to compare against, the converter's success and the result's single page
    // decide.
    const ConversionResult result =
        convert(path("damaged.pdf"), path("out/damaged.djvu"), writing(djvubytes::page()), &pages);
    EXPECT_TRUE(result.converted) << result.reason.toStdString();
    EXPECT_EQ(pages, 1);

    // A page count that matches, for a one-page source.
    const ConversionResult one =
        convert(pdf("one.pdf", 1), path("out/one.djvu"), writing(djvubytes::page()), &pages);
    EXPECT_TRUE(one.converted) << one.reason.toStdString();
    EXPECT_EQ(pages, 1);
}

TEST_F(VerifiedResultTest, RealConverterKeepsEveryPage) {
    // An empty path means no converter was found, and the test then skips.
    const QString converter = findConverter(path("bin"));
    if (converter.isEmpty() || !djvu::toolsInstalled()) {
        GTEST_SKIP() << "pdf2djvu or djvudump is not installed";
    }
    const QString source = pdf("twelve.pdf", 12);
    PageCount pages;
    const ConversionResult result = convert(source, path("out/twelve.djvu"), converter, &pages);
    ASSERT_TRUE(result.converted) << result.reason.toStdString();
    EXPECT_EQ(pages, 12);
    // The page count read from the output file itself agrees with the job's count.
    EXPECT_EQ(djvu::pageCount(path("out/twelve.djvu")), 12);

    // The library cannot open it, and neither can the converter: its own reason stands.
    ASSERT_TRUE(fake::writeFile(path("broken.pdf"), "%PDF-1.4 no objects, no cross-references"));
    // The library gives no count and the converter exits with a failure. The reason comes from the
    // converter's own message, which may start in either of the two ways checked below.
    const ConversionResult broken = convert(path("broken.pdf"), path("out/broken.djvu"), converter);
    EXPECT_FALSE(broken.converted);
    EXPECT_EQ(broken.failure, FailureKind::ExitCode);
    EXPECT_TRUE(broken.reason.startsWith("PDF syntax error") ||
                broken.reason.startsWith("Unable to load document"))
        << broken.reason.toStdString();
}
