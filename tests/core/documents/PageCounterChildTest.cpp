// SPDX-License-Identifier: GPL-3.0-or-later
// The page counts run in a child process: a document that would take gigabytes costs the
// child, not this process; a count that hangs ends with the time limit and the next file
// gets a fresh child; ending the counter ends its child at once.

#include "core/documents/DocumentService.h"
#include "core/documents/PageCounter.h"

#include "support/FakeConverter.h"
#include "support/ProcessState.h"

#include "pdfgen/PdfWriter.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace {

// A PDF of a few hundred bytes whose one object numbered 30,000,000 makes the PDF library
// size its table of objects for all of them (about 1.2 GB).
const QByteArray kObjectNumberBomb =
    "%PDF-1.4\n"
    "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
    "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
    "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] >> endobj\n"
    "30000000 0 obj << >> endobj\n"
    "trailer << /Root 1 0 R /Size 30000001 >>\n"
    "%%EOF\n";

// A stand-in counter whose first start notes its pid ("pid") and a helper's ("helper") and
// hangs; later starts answer 3 for every path.
const QString kHangOnce = QStringLiteral(
    "if [ ! -e \"$HERE/pid\" ]; then\n"
    "  echo $$ > \"$HERE/pid\"\n"
    "  sleep 600 & echo $! > \"$HERE/helper\"\n"
    "  wait\n"
    "fi\n"
    "stdbuf -oL tr '\\000' '\\n' | while read -r path; do echo 3; done\n");

long peakMemoryKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

class PageCounterChildTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    qint64 pidIn(const QString& name) const {
        return fake::readAll(path(name)).trimmed().toLongLong();
    }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(PageCounterChildTest, ADocumentThatWouldTakeGigabytesCostsOnlyTheChild) {
    ASSERT_TRUE(fake::writeFile(path("bomb.pdf"), kObjectNumberBomb));
    ASSERT_TRUE(pdfgen::writePdf(path("book.pdf"), pdfgen::simpleDocument(2000, "book")));
    const long before = peakMemoryKb();
    PageCounter counter;
    QSignalSpy counted(&counter, &PageCounter::counted);
    counter.countAhead({path("bomb.pdf"), path("book.pdf")});
    ASSERT_TRUE(fake::waitUntil([&] { return counted.size() == 2; }, 60000));
    // The child ran out of its memory on the bomb; a fresh one counted the next file, whose
    // thousands of pages fit well within the limit.
    EXPECT_EQ(counter.knownPages(path("book.pdf")), 2000);
    EXPECT_TRUE(counter.isCounted(path("bomb.pdf")));
    EXPECT_LT(peakMemoryKb() - before, 100 * 1024) << "this process's memory grew";
}

TEST_F(PageCounterChildTest, ACountThatHangsEndsWithTheTimeLimitAndTheNextFileIsCounted) {
    ASSERT_TRUE(pdfgen::writePdf(path("a.pdf"), pdfgen::simpleDocument(1, "a")));
    ASSERT_TRUE(pdfgen::writePdf(path("b.pdf"), pdfgen::simpleDocument(3, "b")));
    PageCounter counter;
    counter.setCountingProgram(fake::writeConverter(dir.path(), "counter", kHangOnce));
    counter.setTimeLimit(500);
    QSignalSpy counted(&counter, &PageCounter::counted);
    counter.countAhead({path("a.pdf"), path("b.pdf")});
    ASSERT_TRUE(fake::waitUntil([&] { return counted.size() == 2; }, 30000));
    EXPECT_TRUE(counter.isCounted(path("a.pdf")));
    EXPECT_EQ(counter.knownPages(path("a.pdf")), std::nullopt);
    EXPECT_EQ(counter.knownPages(path("b.pdf")), 3);
    // The hung child and the helper in its process group have ended.
    EXPECT_TRUE(fake::waitUntil([&] { return !fake::processAlive(pidIn("pid")); }));
    EXPECT_TRUE(fake::waitUntil([&] { return !fake::processAlive(pidIn("helper")); }));
}

TEST_F(PageCounterChildTest, EndingTheCounterEndsItsChildAtOnce) {
    ASSERT_TRUE(pdfgen::writePdf(path("a.pdf"), pdfgen::simpleDocument(1, "a")));
    qint64 child = 0;
    {
        PageCounter counter;
        counter.setCountingProgram(fake::writeConverter(dir.path(), "counter", kHangOnce));
        counter.countAhead({path("a.pdf")});
        ASSERT_TRUE(fake::waitForFile(path("helper")));
        child = pidIn("pid");
        ASSERT_TRUE(fake::processAlive(child));
        EXPECT_TRUE(counter.isPending(path("a.pdf")));
    }  // the default time limit is far away: only the end of the counter ends the child
    EXPECT_FALSE(fake::processAlive(child));
    EXPECT_TRUE(fake::waitUntil([&] { return !fake::processAlive(pidIn("helper")); }));
}

// A file whose verdict waits is counted at once in a child of its own, while the counter's
// child still hangs on an earlier file; each file is answered once.
TEST_F(PageCounterChildTest, AFileCountedNowNeverWaitsBehindAnotherFilesCount) {
    for (const char* name : {"slow.pdf", "a.pdf", "b.pdf", "c.pdf"}) {
        ASSERT_TRUE(fake::writeFile(path(name), fake::minimalPdf()));
    }
    PageCounter counter;
    counter.setCountingProgram(fake::writeConverter(dir.path(), "counter", kHangOnce));
    counter.setTimeLimit(600000);
    QSignalSpy counted(&counter, &PageCounter::counted);
    counter.countAhead({path("slow.pdf"), path("a.pdf"), path("b.pdf"), path("c.pdf")});
    ASSERT_TRUE(fake::waitForFile(path("helper")));

    counter.countNow(path("slow.pdf"));  // being counted already: nothing changes
    counter.countNow(path("a.pdf"));
    counter.countNow(path("b.pdf"));
    counter.countNow(path("b.pdf"));  // asked twice, counted once
    ASSERT_TRUE(fake::waitUntil([&] { return counted.size() == 2; }, 30000));
    EXPECT_EQ(counter.knownPages(path("a.pdf")), 3);
    EXPECT_EQ(counter.knownPages(path("b.pdf")), 3);
    EXPECT_TRUE(counter.isPending(path("slow.pdf")));
    EXPECT_TRUE(counter.isPending(path("c.pdf")));
    EXPECT_EQ(counter.waitingCount(), 2);
    EXPECT_TRUE(fake::processAlive(pidIn("pid")));
}

TEST(PageCountService, AnswersAreOneLineEach) {
    EXPECT_EQ(pageCountAnswer(12), "12\n");
    EXPECT_EQ(pageCountAnswer(std::nullopt), "-\n");
    EXPECT_EQ(readPageCountAnswer("12"), 12);
    for (const char* line : {"-", "", "0", "-3", "x"}) {
        EXPECT_EQ(readPageCountAnswer(line), std::nullopt) << line;
    }
}
