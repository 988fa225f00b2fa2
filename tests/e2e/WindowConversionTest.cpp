// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/OutputOptions.h"
#include "gui/filelist/FileListModel.h"
#include "pdfgen/PdfWriter.h"
#include "support/DjvuDump.h"
#include "support/WindowRunFixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

// Real PDFs converted by the real pdf2djvu through the real window.
class WindowConversion : public WindowRunFixture {
protected:
    // The check comes before startWindow(), so a machine without pdf2djvu or djvudump skips the
    // test without ever opening a window.
    void SetUp() override {
        if (!djvu::toolsInstalled()) {
            GTEST_SKIP() << "pdf2djvu and djvudump are needed";
        }
        startWindow();
    }
    // Writes a generated document with the given number of pages into the sources folder under the
    // name exactly as given, quotes, non-Latin letters and a leading dash included, and returns
    // its path. When there are at least two pages, the second (index 1) has its image flag set.
    QString pdf(const QString& name, int pages) {
        const QString path = sources + "/" + name;
        pdfgen::Document doc = pdfgen::simpleDocument(pages, QStringLiteral("Test"));
        if (pages > 1) {
            doc.pages[1].image = true;
        }
        EXPECT_TRUE(pdfgen::writePdf(path, doc));
        return path;
    }
    // Clears the messages recorded so far, so each check sees only what this one conversion
    // reported. The ASSERT ends the test if convert() returns false.
    void run() {
        f.dialogs.messages.clear();
        ASSERT_TRUE(f.convert());
    }
};

// Each result is the source name with .pdf replaced by .djvu. The names cover spaces, extra dots,
// quotes, non-Latin scripts and a leading dash that could be read as an option.
const struct {
    const char* name;
    const char* result;
    int pages;
} kDocuments[] = {
    {"one page.pdf", "one page.djvu", 1},
    {"several.pages.pdf", "several.pages.djvu", 4},
    {"it's a \"quoted\" name.pdf", "it's a \"quoted\" name.djvu", 2},
    {"Документ 文書.pdf", "Документ 文書.djvu", 3},
    {"-h.pdf", "-h.djvu", 1},
};

TEST_F(WindowConversion, EveryDocumentBecomesADjvuWithAllItsPages) {
    for (const auto& d : kDocuments) {
        fileList(*w).addRow(pdf(QString::fromUtf8(d.name), d.pages));
    }
    outputOptions(*w).setOption(SaveOption::ToFolder, true);
    // The broken-input test below passes a folder ending in "/", so both forms of the folder are
    // exercised.
    outputFolderEdit(*w).setText(out);  // without a trailing separator
    run();
    EXPECT_EQ(f.dialogs.messageTexts(), QStringList({"Done."}));
    for (const auto& d : kDocuments) {
        EXPECT_EQ(djvu::pageCount(out + "/" + QString::fromUtf8(d.result)), d.pages) << d.result;
    }

    // The second pass switches to BesideSource on the same list, so the results must appear in
    // sources next to each PDF.
    outputOptions(*w).setOption(SaveOption::BesideSource, true);
    run();
    EXPECT_EQ(f.dialogs.messageTexts(), QStringList({"Done."}));
    for (const auto& d : kDocuments) {
        EXPECT_EQ(djvu::pageCount(sources + "/" + QString::fromUtf8(d.result)), d.pages)
            << d.result;
    }
    // out still holds exactly the five files of the first pass, hidden ones counted, so the second
    // pass wrote nothing there.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden).size(), std::size(kDocuments));
}

TEST_F(WindowConversion, BrokenInputsAreReportedAndGoodOnesConverted) {
    const QString good = pdf("good.pdf", 2);
    const QString broken = sources + "/broken.pdf";
    QFile b(broken);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    b.write("%PDF-1.4\nthis is not really a PDF\n");
    b.close();
    const QString notes = sources + "/notes.txt";
    QFile n(notes);
    ASSERT_TRUE(n.open(QIODevice::WriteOnly));
    n.write("plain text\n");
    n.close();
    const QString missing = sources + "/missing.pdf";
    // Four inputs: one with only a PDF header, a good one, a text file, and a path that was never
    // created. The good file sits second, so the failure before it must not stop its conversion.
    for (const QString& p : {broken, good, notes, missing}) {
        fileList(*w).addRow(p);
    }
    outputOptions(*w).setOption(SaveOption::ToFolder, true);
    outputFolderEdit(*w).setText(out + "/");
    run();

    // All three failures are gathered into one report, not shown as one message each.
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    const QString report = f.dialogs.messages[0].text;
    EXPECT_TRUE(report.startsWith("3 of 4 files could not be converted")) << report.toStdString();
    for (const QString& p : {broken, notes, missing}) {
        EXPECT_TRUE(report.contains(p)) << p.toStdString();
    }
    EXPECT_EQ(djvu::pageCount(out + "/good.djvu"), 2);
    // Listing hidden files too shows that the failed inputs left no partial output behind.
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden), QStringList({"good.djvu"}));
}

// Two refusals in turn: an empty list, then an output folder that does not exist. In neither case
// is anything written to out.
TEST_F(WindowConversion, RefusalsBeforeConverting) {
    run();
    EXPECT_EQ(f.dialogs.messageTexts(), QStringList({"No files added."}));
    fileList(*w).addRow(pdf("a.pdf", 1));
    outputOptions(*w).setOption(SaveOption::ToFolder, true);
    outputFolderEdit(*w).setText(out + "/not here/");
    run();
    EXPECT_EQ(f.dialogs.messageTexts(),
              QStringList({"Folder does not exist. Please select another folder."}));
    EXPECT_TRUE(QDir(out).isEmpty());
}

}  // namespace
