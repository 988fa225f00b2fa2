// SPDX-License-Identifier: GPL-3.0-or-later
// Page counts of sources and results with the libraries of the field, and the counter
// that finds them ahead of the converter without holding up the thread that asks.

#include "core/documents/DjvuFileCheck.h"
#include "core/documents/PageCounter.h"
#include "core/documents/PageReading.h"

#include "support/DjvuBytes.h"
#include "support/FakeConverter.h"
#include "support/ProcessState.h"
#include "support/QtPrinters.h"

#include "pdfgen/PdfWriter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSemaphore>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test gets a fresh temporary directory, and the helpers below build paths in it, write
// generated PDFs there and make FIFOs there, so no test sees another test's files.
class PageCountTest : public testing::Test {
protected:
    // An ASSERT here stops the test before any helper writes into a directory that could not be
    // made.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // A write failure is only an EXPECT, so the path is still returned; the page-count expectation
    // that follows then fails as well, which points at the writer rather than the reader.
    QString pdf(const QString& name, int pages) const {
        const QString file = path(name);
        EXPECT_TRUE(pdfgen::writePdf(file, pdfgen::simpleDocument(pages, name)));
        return file;
    }
    // mkfifo returns 0 on success and fails with -1 if the name already exists, so each FIFO name
    // can be used only once per test.
    QString fifo(const QString& name) const {
        const QString file = path(name);
        EXPECT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        return file;
    }

    // QTemporaryDir removes the directory and everything in it when the fixture is destroyed,
    // including the FIFOs and links.
    QTemporaryDir dir;
};

}  // namespace

TEST_F(PageCountTest, PdfPagesOrNothingWhenTheLibraryCannotOpenTheFile) {
    // An empty PageCount (std::nullopt) means the reader gave no count; the name is printed with
    // any failing case.
    struct Case {
        const char* name;
        QString file;
        PageCount pages;
    };
    // These bytes start like a PDF but carry no body, so a reader that judged by the header alone
    // would wrongly count this file.
    ASSERT_TRUE(fake::writeFile(path("garbage.pdf"), "%PDF-1.4 no objects, no cross-references"));
    ASSERT_TRUE(fake::writeFile(path("empty.pdf"), QByteArray()));
    // A folder with a .pdf name has to be refused like any file that cannot be read.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.pdf"));
    // The link is made before three.pdf exists. It resolves once the case list below writes
    // three.pdf, and braced initializers run left to right, so that happens before the link is
    // read.
    ASSERT_TRUE(QFile::link(path("three.pdf"), path("link.pdf")));
    // The comma expressions write each hand-made file first and then give its path, so every file
    // exists before the loop reads it.
    const std::vector<Case> cases = {
        {"one page drawn by hand",
         (fake::writeFile(path("one.pdf"), fake::minimalPdf()), path("one.pdf")), 1},
        {"three pages", pdf("three.pdf", 3), 3},
        {"a link to them", path("link.pdf"), 3},
        {"forty-one pages", pdf("forty-one.pdf", 41), 41},
        {"garbage", path("garbage.pdf"), std::nullopt},
        {"empty", path("empty.pdf"), std::nullopt},
        {"a DjVu file", (fake::writeFile(path("page.djvu"), djvubytes::page()), path("page.djvu")),
         std::nullopt},
        {"missing", path("missing.pdf"), std::nullopt},
        {"folder", path("folder.pdf"), std::nullopt},
        // Opening a FIFO for reading would wait for a writer for ever.
        {"FIFO", fifo("pipe.pdf"), std::nullopt},
    };
    // Every case is checked even after one fails, and each failure carries the case name.
    for (const Case& c : cases) {
        EXPECT_EQ(countPdfPages(c.file), c.pages) << c.name;
    }
}

// Real pdf2djvu output is read three ways: the DjVu page count, the structure check and the PDF
// count of the source. For 1 and 4 pages all three must agree.
TEST_F(PageCountTest, DjvuPagesOfRealResultsAgreeWithTheStructure) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdf2djvu")).isEmpty()) {
        GTEST_SKIP() << "pdf2djvu is not installed";
    }
    for (int pages : {1, 4}) {
        const QString source = pdf(QStringLiteral("p%1.pdf").arg(pages), pages);
        const QString result = path(QStringLiteral("p%1.djvu").arg(pages));
        QProcess converter;
        // The "--" ends the options, so a source path that starts with '-' is still taken as a
        // file.
        converter.start(QStringLiteral("pdf2djvu"), {QStringLiteral("-q"), QStringLiteral("-o"),
                                                     result, QStringLiteral("--"), source});
        // The wait is at most 60000 ms, that is one minute; a converter that is slower than that
        // or that fails stops the test here.
        ASSERT_TRUE(converter.waitForFinished(60000));
        ASSERT_EQ(converter.exitCode(), 0);
        EXPECT_EQ(countDjvuPages(result), pages);
        EXPECT_EQ(checkDjvuFile(result).pages, pages);
        EXPECT_EQ(countPdfPages(source), pages);
    }
    // The library counts a document cut after its directory: the structure check is what
    // tells that it is incomplete.
    const QByteArray whole = fake::readAll(path("p4.djvu"));
    // The file keeps the first half of its bytes; for an odd size, integer division drops the
    // middle byte.
    ASSERT_TRUE(fake::writeFile(path("cut.djvu"), whole.left(whole.size() / 2)));
    EXPECT_FALSE(checkDjvuFile(path("cut.djvu")).isSound());
}

TEST_F(PageCountTest, DjvuPagesOrNothing) {
    ASSERT_TRUE(fake::writeFile(path("page.djvu"), djvubytes::page()));
    // The explicit length of 16 is needed because the literal contains NUL bytes. The form's
    // length field of 4 covers only its "DJVU" type, so the page has no chunks at all.
    ASSERT_TRUE(fake::writeFile(path("no-info.djvu"), QByteArray("AT&TFORM\0\0\0\4DJVU", 16)));
    EXPECT_EQ(countDjvuPages(path("page.djvu")), 1);
    EXPECT_EQ(countDjvuPages(path("no-info.djvu")), std::nullopt);
    // A readable PDF is still no DjVu document, so the count is empty.
    EXPECT_EQ(countDjvuPages(pdf("a.pdf", 2)), std::nullopt);
    EXPECT_EQ(countDjvuPages(path("missing.djvu")), std::nullopt);
    EXPECT_EQ(countDjvuPages(fifo("pipe.djvu")), std::nullopt);
}

TEST_F(PageCountTest, CounterCountsAheadAndForgetsAChangedFile) {
    const QString three = pdf("three.pdf", 3);
    const QString seven = pdf("seven.pdf", 7);
    ASSERT_TRUE(fake::writeFile(path("bad.pdf"), "not a PDF"));
    const QString pipe = fifo("pipe.pdf");

    PageCounter counter;
    // Each emission is recorded as a list of arguments: [0] is the path and [1] is the PageCount.
    QSignalSpy counted(&counter, &PageCounter::counted);
    EXPECT_EQ(counter.knownPages(three), std::nullopt);
    // The unreadable file and the FIFO are queued between the good files, so they must be answered
    // without stalling the queue.
    counter.countAhead({three, path("bad.pdf"), pipe, seven});
    counter.countAhead({three});  // queued once
    // If the duplicate at 132 were queued again there would be five signals; the wait looks for
    // exactly four within 60000 ms.
    ASSERT_TRUE(fake::waitUntil([&] { return counted.size() == 4; }, 60000));
    QStringList order;
    // The signals arrive in the order the files were queued.
    for (const QList<QVariant>& signal : counted) {
        order << signal[0].toString();
    }
    EXPECT_EQ(order, QStringList({three, path("bad.pdf"), pipe, seven}));
    EXPECT_EQ(counted[0][1].value<PageCount>(), 3);
    EXPECT_EQ(counter.knownPages(three), 3);
    EXPECT_EQ(counter.knownPages(seven), 7);
    EXPECT_EQ(counter.knownPages(path("bad.pdf")), std::nullopt);
    // knownPages is empty both for a file that is not yet counted and for one that could not be
    // read; isCounted tells the two apart.
    EXPECT_TRUE(counter.isCounted(path("bad.pdf")));
    EXPECT_TRUE(counter.isCounted(pipe));
    EXPECT_FALSE(counter.isCounted(path("other.pdf")));
    // Nothing is left waiting once all four files are answered.
    EXPECT_EQ(counter.waitingCount(), 0);

    // Another document under the same name is no longer known, whatever its size.
    ASSERT_TRUE(pdfgen::writePdf(three, pdfgen::simpleDocument(5, "changed")));
    // Once the file is rewritten, both queries drop what was known about it.
    EXPECT_EQ(counter.knownPages(three), std::nullopt);
    EXPECT_FALSE(counter.isCounted(three));
}

TEST_F(PageCountTest, CounterEndsWithoutCountingWhatIsStillWaiting) {
    // A stand-in counting child that notes each path it reads and holds on the first one.
    const QString counterProgram = fake::writeConverter(
        dir.path(), "counter",
        "echo $$ > \"$HERE/pid\"\n"
        "stdbuf -oL tr '\\000' '\\n' | {\n"
        "  IFS= read -r first; printf '%s\\n' \"$first\" > \"$HERE/asked.new\"\n"
        "  mv \"$HERE/asked.new\" \"$HERE/asked\"; sleep 600 & wait\n"
        "}\n");
    const QStringList waiting = {pdf("two.pdf", 2), pdf("three.pdf", 3), pdf("four.pdf", 4)};
    const QString held = pdf("held.pdf", 1);

    // The counter is held in a unique_ptr so it can be destroyed in the middle of the test; the
    // spy keeps the signals it has already recorded.
    auto counter = std::make_unique<PageCounter>();
    counter->setCountingProgram(counterProgram);
    QSignalSpy counted(counter.get(), &PageCounter::counted);
    counter->countAhead(QStringList({held}) + waiting);
    ASSERT_TRUE(fake::waitForFile(path("asked"))) << "the first file is being counted";
    for (const QString& file : waiting) {
        EXPECT_TRUE(counter->isPending(file)) << file.toStdString();
        EXPECT_EQ(counter->knownPages(file), std::nullopt) << file.toStdString();
    }
    // The child writes its pid before it reads any request, so by 170 this file is complete.
    const qint64 child = fake::readAll(path("pid")).trimmed().toLongLong();

    counter.reset();  // while the first file is counted and the others wait
    EXPECT_FALSE(fake::processAlive(child)) << "the counting child ended with the counter";
    // Each request reaches the child as "P" followed by the path and ended by NUL, which tr turns
    // into a newline; for /t/held.pdf the file holds "P/t/held.pdf\n".
    EXPECT_EQ(fake::readAll(path("asked")), "P" + held.toUtf8() + "\n")
        << "no waiting file was asked";
    // Any queued signal is delivered here, so an empty spy means no count was ever reported, not
    // just that one is still in the queue.
    QCoreApplication::processEvents();
    EXPECT_TRUE(counted.isEmpty()) << "nothing is said of a count after the counter ended";
}
