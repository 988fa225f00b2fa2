// SPDX-License-Identifier: GPL-3.0-or-later
// Page counts of sources and results with the libraries of the field, and the counter
// that finds them ahead of the converter without holding up the thread that asks.

#include "core/documents/DjvuFileCheck.h"
#include "core/documents/PageCount.h"
#include "core/documents/PageCounter.h"

#include "support/DjvuBytes.h"
#include "support/FakeConverter.h"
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

#include <poppler-global.h>

#include <atomic>
#include <memory>
#include <thread>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class PageCountTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    QString pdf(const QString& name, int pages) const {
        const QString file = path(name);
        EXPECT_TRUE(pdfgen::writePdf(file, pdfgen::simpleDocument(pages, name)));
        return file;
    }
    QString fifo(const QString& name) const {
        const QString file = path(name);
        EXPECT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        return file;
    }

    QTemporaryDir dir;
};

// A count the test holds: the PDF library reports what it finds wrong in a damaged file to
// the function set here, on the counting thread. The first report waits there until the
// counter has dropped the files still waiting, as it does when it ends; a counter that never
// drops them is let go after half a minute, so that the test fails instead of hanging.
class HeldCount {
public:
    // The counter silences the library once, at its first count: this comes after that.
    explicit HeldCount(const QString& damaged) {
        countPdfPages(damaged);
        poppler::set_debug_error_function(&HeldCount::report, this);
    }
    ~HeldCount() { poppler::set_debug_error_function(&HeldCount::ignore, nullptr); }
    HeldCount(const HeldCount&) = delete;
    HeldCount& operator=(const HeldCount&) = delete;

    // Before the counter counts.
    void holdUntilDropped(const PageCounter* counter) { counter_ = counter; }
    // Waits until the damaged file's count is held.
    bool entered() { return entered_.tryAcquire(1, 30000); }
    // Read after the counter has ended.
    bool releasedByDrop() const { return releasedByDrop_; }

private:
    static void report(const std::string& /*message*/, void* closure) {
        static_cast<HeldCount*>(closure)->hold();
    }
    static void ignore(const std::string& /*message*/, void* /*closure*/) {}
    void hold() {
        if (held_.exchange(true) || !counter_) {
            return;
        }
        entered_.release();
        const QDeadlineTimer failsafe(30000);
        while (counter_->waitingCount() != 0 && !failsafe.hasExpired()) {
            std::this_thread::yield();
        }
        releasedByDrop_ = counter_->waitingCount() == 0;
    }

    const PageCounter* counter_ = nullptr;
    std::atomic<bool> held_{false};
    QSemaphore entered_;
    bool releasedByDrop_ = false;
};

// The names of the files opened in a folder from now on, as the kernel reports them.
class OpenedFiles {
public:
    explicit OpenedFiles(const QString& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        watching_ = fd_ >= 0 &&
                    ::inotify_add_watch(fd_, QFile::encodeName(folder).constData(), IN_OPEN) >= 0;
    }
    ~OpenedFiles() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    OpenedFiles(const OpenedFiles&) = delete;
    OpenedFiles& operator=(const OpenedFiles&) = delete;

    bool watching() const { return watching_; }
    // Each name once, in the order first opened.
    QStringList names() const {
        QStringList names;
        alignas(inotify_event) char buffer[16384];
        ssize_t length = 0;
        while ((length = ::read(fd_, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < length;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const QString name = event->len > 0 ? QFile::decodeName(event->name) : QString();
                if (!name.isEmpty() && !names.contains(name)) {
                    names << name;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int fd_;
    bool watching_ = false;
};

}  // namespace

TEST_F(PageCountTest, PdfPagesOrNothingWhenTheLibraryCannotOpenTheFile) {
    struct Case {
        const char* name;
        QString file;
        PageCount pages;
    };
    ASSERT_TRUE(fake::writeFile(path("garbage.pdf"), "%PDF-1.4 no objects, no cross-references"));
    ASSERT_TRUE(fake::writeFile(path("empty.pdf"), QByteArray()));
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.pdf"));
    ASSERT_TRUE(QFile::link(path("three.pdf"), path("link.pdf")));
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
    for (const Case& c : cases) {
        EXPECT_EQ(countPdfPages(c.file), c.pages) << c.name;
    }
}

TEST_F(PageCountTest, DjvuPagesOfRealResultsAgreeWithTheStructure) {
    if (QStandardPaths::findExecutable(QStringLiteral("pdf2djvu")).isEmpty()) {
        GTEST_SKIP() << "pdf2djvu is not installed";
    }
    for (int pages : {1, 4}) {
        const QString source = pdf(QStringLiteral("p%1.pdf").arg(pages), pages);
        const QString result = path(QStringLiteral("p%1.djvu").arg(pages));
        QProcess converter;
        converter.start(QStringLiteral("pdf2djvu"), {QStringLiteral("-q"), QStringLiteral("-o"),
                                                     result, QStringLiteral("--"), source});
        ASSERT_TRUE(converter.waitForFinished(60000));
        ASSERT_EQ(converter.exitCode(), 0);
        EXPECT_EQ(countDjvuPages(result), pages);
        EXPECT_EQ(checkDjvuFile(result).pages, pages);
        EXPECT_EQ(countPdfPages(source), pages);
    }
    // The library counts a document cut after its directory: the structure check is what
    // tells that it is incomplete.
    const QByteArray whole = fake::readAll(path("p4.djvu"));
    ASSERT_TRUE(fake::writeFile(path("cut.djvu"), whole.left(whole.size() / 2)));
    EXPECT_FALSE(checkDjvuFile(path("cut.djvu")).isSound());
}

TEST_F(PageCountTest, DjvuPagesOrNothing) {
    ASSERT_TRUE(fake::writeFile(path("page.djvu"), djvubytes::page()));
    ASSERT_TRUE(fake::writeFile(path("no-info.djvu"), QByteArray("AT&TFORM\0\0\0\4DJVU", 16)));
    EXPECT_EQ(countDjvuPages(path("page.djvu")), 1);
    EXPECT_EQ(countDjvuPages(path("no-info.djvu")), std::nullopt);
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
    QSignalSpy counted(&counter, &PageCounter::counted);
    EXPECT_EQ(counter.knownPages(three), std::nullopt);
    counter.countAhead({three, path("bad.pdf"), pipe, seven});
    counter.countAhead({three});  // queued once
    ASSERT_TRUE(fake::waitUntil([&] { return counted.size() == 4; }, 60000));
    QStringList order;
    for (const QList<QVariant>& signal : counted) {
        order << signal[0].toString();
    }
    EXPECT_EQ(order, QStringList({three, path("bad.pdf"), pipe, seven}));
    EXPECT_EQ(counted[0][1].value<PageCount>(), 3);
    EXPECT_EQ(counter.knownPages(three), 3);
    EXPECT_EQ(counter.knownPages(seven), 7);
    EXPECT_EQ(counter.knownPages(path("bad.pdf")), std::nullopt);
    EXPECT_TRUE(counter.isCounted(path("bad.pdf")));
    EXPECT_TRUE(counter.isCounted(pipe));
    EXPECT_FALSE(counter.isCounted(path("other.pdf")));
    EXPECT_EQ(counter.waitingCount(), 0);

    // Another document under the same name is no longer known, whatever its size.
    ASSERT_TRUE(pdfgen::writePdf(three, pdfgen::simpleDocument(5, "changed")));
    EXPECT_EQ(counter.knownPages(three), std::nullopt);
    EXPECT_FALSE(counter.isCounted(three));
}

TEST_F(PageCountTest, CounterEndsWithoutCountingWhatIsStillWaiting) {
    const QString damaged = path("held.pdf");
    ASSERT_TRUE(fake::writeFile(damaged, "%PDF-1.4 no objects, no cross-references"));
    const QStringList waiting = {pdf("two.pdf", 2), pdf("three.pdf", 3), pdf("four.pdf", 4)};
    HeldCount held(damaged);
    OpenedFiles opened(dir.path());
    ASSERT_TRUE(opened.watching());

    auto counter = std::make_unique<PageCounter>();
    QSignalSpy counted(counter.get(), &PageCounter::counted);
    held.holdUntilDropped(counter.get());
    counter->countAhead(QStringList({damaged}) + waiting);
    ASSERT_TRUE(held.entered()) << "the damaged file is being counted";
    EXPECT_EQ(counter->waitingCount(), 3);
    for (const QString& file : waiting) {
        EXPECT_TRUE(counter->isPending(file)) << file.toStdString();
        EXPECT_EQ(counter->knownPages(file), std::nullopt) << file.toStdString();
    }

    counter.reset();  // while the damaged file is counted and the others wait
    EXPECT_TRUE(held.releasedByDrop()) << "the waiting files were dropped as the counter ended";
    EXPECT_EQ(opened.names(), QStringList({"held.pdf"})) << "no waiting file was opened";
    QCoreApplication::processEvents();
    EXPECT_TRUE(counted.isEmpty()) << "nothing is said of a count after the counter ended";
}
