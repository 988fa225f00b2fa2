// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/ResultIdentity.h"
#include "gui/AppContext.h"
#include "gui/ConversionRun.h"
#include "gui/OutputOptions.h"
#include "gui/ProgressBar.h"
#include "gui/filelist/FileListModel.h"
#include "gui/filelist/FileListView.h"
#include "pdfgen/PdfWriter.h"
#include "platform/ResultRecords.h"
#include "support/FakeConverter.h"
#include "support/ProcessState.h"
#include "support/ScopedEnv.h"
#include "support/WindowRunFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The real window with a stand-in converter in its program folder.
class ConversionRunTest : public WindowRunFixture {
protected:
    // Each test installs its own converter script, because the script decides what every
    // conversion does.
    void SetUp() override { startWindow(); }
};

// Three refusals come before any conversion: an empty list, an output folder that does not exist,
// and no place to save chosen. None of them reaches the converter, and each is a plain message
// titled Tessarine.
TEST_F(ConversionRunTest, RefusalsBeforeAnythingIsConverted) {
    installConverter(kCountRun + fake::kWriteDjvu);
    ASSERT_TRUE(f.convert());
    EXPECT_EQ(messages(), QStringList({"No files added."}));

    addSource("a.pdf");
    outputFolderEdit(*w).setText(out + "/missing/");
    ASSERT_TRUE(f.convert());
    EXPECT_EQ(messages().last(), "Folder does not exist. Please select another folder.");

    outputOptions(*w).setOption(SaveOption::ToFolder, false);
    outputOptions(*w).setOption(SaveOption::BesideSource, false);
    outputFolderEdit(*w).setText(out + "/");
    ASSERT_TRUE(f.convert());
    EXPECT_EQ(messages().last(),
              "Please choose where to save the results: select \"Save results to this folder:\" "
              "or \"Save results in folder of original file\".");
    EXPECT_EQ(converterRuns(), 0);
    for (const auto& m : f.dialogs.messages) {
        EXPECT_EQ(m.title, "Tessarine");
        EXPECT_EQ(m.icon, MessageIcon::None);
    }

    // Beside the source, a wrong folder text does not matter.
    outputOptions(*w).setOption(SaveOption::BesideSource, true);
    outputFolderEdit(*w).setText("");
    ASSERT_TRUE(f.convert());
    EXPECT_EQ(messages().last(), "Done.");
    EXPECT_TRUE(QFile::exists(sources + "/a.djvu"));
    EXPECT_FALSE(conversionRun(*w).isBusy());
}

TEST_F(ConversionRunTest, ConvertsEveryRowWithProgressAndEndsIdle) {
    // The 0.3 s sleep keeps each file current long enough for the 20 ms timer to catch its bar
    // state.
    installConverter(kCountRun + "sleep 0.3\n" + fake::kRecordArguments + fake::kWriteDjvu);
    const QString last = sources + "/d.pdf";
    // The names include a second dot and no extension. The results below show that only the part
    // after the last dot is replaced, and a name without one simply gains .djvu.
    for (const char* name : {"a.pdf", "b.x.pdf", "c", "d.pdf"}) {
        addSource(name);
    }
    QList<QPair<double, QString>> seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QPair<double, QString> now(progressBar(*w).barValue(), progressBar(*w).barText());
        // Only changes are kept, so seen lists each bar state once per stretch.
        if (seen.isEmpty() || seen.last() != now) {
            seen << now;
        }
        if (conversionRun(*w).isBusy()) {
            EXPECT_EQ(w->mousePointer(), Pointer::Hourglass);
        }
    });
    // Stopping at finished keeps the hourglass check from running once the run is over.
    QObject::connect(&conversionRun(*w), &ConversionRun::finished, &watch, &QTimer::stop);
    watch.start(20);
    ASSERT_TRUE(f.convert());

    EXPECT_EQ(messages(), QStringList({"Done."}));
    for (const char* name : {"a.djvu", "b.x.djvu", "c.djvu", "d.djvu"}) {
        EXPECT_EQ(fake::readAll(out + "/" + name), fake::kDjvuBytes) << name;
    }
    // The bar shows files begun over rows: the first of four gives 1/4 of 100 = 25, and the last
    // gives 4/4 = 100.
    EXPECT_TRUE(seen.contains({25.0, "Processing: a.pdf"}));
    EXPECT_TRUE(seen.contains({50.0, "Processing: b.x.pdf"}));
    EXPECT_TRUE(seen.contains({75.0, "Processing: c"}));
    EXPECT_TRUE(seen.contains({100.0, "Processing: d.pdf"}));
    // After the run, the bar and the pointer go back to their idle state.
    EXPECT_EQ(progressBar(*w).barValue(), 0);
    EXPECT_EQ(progressBar(*w).barText(), "Progress Bar");
    EXPECT_EQ(w->mousePointer(), Pointer::Default);
    EXPECT_TRUE(fake::leftoverParts(out).isEmpty());

    // What ran for the last file: a temporary output in the folder, then the source.
    const QStringList args = fake::recordedArguments(converterFolder());
    // The converter got a temporary output in the result folder, then '--' and the source.
    // lastCommandLine shows the final name d.djvu instead and leaves out the '--'.
    ASSERT_EQ(args.size(), 4);
    EXPECT_EQ(args[0], "-o");
    EXPECT_EQ(QFileInfo(args[1]).absolutePath(), QFileInfo(out).absoluteFilePath());
    EXPECT_EQ(args[2], "--");
    EXPECT_EQ(args[3], last);
    EXPECT_EQ(conversionRun(*w).lastCommandLine(),
              "\"" + QDir::toNativeSeparators(converterFolder() + "/pdf2djvu") + "\" -o \"" + out +
                  "/d.djvu\" \"" + last + "\"");
}

// A record file (as on a file system without attributes) of a result since deleted.
void leaveOrphanRecord(const QString& folder) {
    const QString unfinished = folder + "/.gone.part";
    const QString result = folder + "/gone.djvu";
    ASSERT_TRUE(fake::writeFile(unfinished, fake::kDjvuBytes));
    UnfinishedRecord made =
        recordOnUnfinishedResult(unfinished, SourceIdentity{QStringLiteral("x.pdf"), 10, 1000, {}});
    made.onFile = false;
    ASSERT_TRUE(QFile::rename(unfinished, result));
    ASSERT_TRUE(recordMovedResult(result, made));
    ASSERT_TRUE(QFile::remove(result));
}

// Counts every file, hidden ones included, in the record folder of the given folder.
int recordFileCount(const QString& folder) {
    return static_cast<int>(
        QDir(folder + "/" + recordFolderName()).entryList(QDir::Files | QDir::Hidden).size());
}

TEST_F(ConversionRunTest, ARunRemovesTheRecordsOfResultsGoneFromTheFoldersItWroteTo) {
    installConverter(kCountRun + fake::kWriteDjvu);
    // The orphan sits in the output folder, so a run that writes there must remove it.
    leaveOrphanRecord(out);
    ASSERT_EQ(recordFileCount(out), 1);
    addSource("a.pdf");
    ASSERT_TRUE(f.convert());
    EXPECT_EQ(messages(), QStringList({"Done."}));
    EXPECT_EQ(recordFileCount(out), 0);
}

TEST_F(ConversionRunTest, FailuresAreReportedAndGoodFilesStillConverted) {
    // The script branches on its fourth argument, the source path. exit1 writes to stderr and
    // fails, crash kills itself with SIGSEGV, nothing exits 0 without output, and any other name
    // falls through to writing a result.
    installConverter(
        "case \"$4\" in\n"
        "  *exit1*) echo 'Unable to open the document' >&2; exit 1 ;;\n"
        "  *crash*) kill -SEGV $$ ;;\n"
        "  *nothing*) exit 0 ;;\n"
        "esac\n" +
        fake::kWriteDjvu);
    for (const char* name : {"good.pdf", "exit1.pdf", "crash.pdf", "nothing.pdf"}) {
        addSource(name);
    }
    // An earlier result under the failing file's output name must survive that failure.
    fake::writeFile(out + "/exit1.djvu", "an earlier result");
    ASSERT_TRUE(f.convert());

    ASSERT_EQ(messages().size(), 1);
    const QString report = messages().first();
    // One warning names each failed source, carries the converter's stderr text and leaves the
    // good file out. A clean exit without output counts as a failure too.
    EXPECT_TRUE(report.startsWith("3 of 4 files could not be converted")) << report.toStdString();
    EXPECT_TRUE(report.contains(sources + "/exit1.pdf"));
    EXPECT_TRUE(report.contains("Unable to open the document"));
    EXPECT_TRUE(report.contains(sources + "/crash.pdf"));
    EXPECT_TRUE(report.contains(sources + "/nothing.pdf"));
    EXPECT_FALSE(report.contains(sources + "/good.pdf"));
    EXPECT_EQ(f.dialogs.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(fake::readAll(out + "/good.djvu"), fake::kDjvuBytes);
    EXPECT_EQ(fake::readAll(out + "/exit1.djvu"), "an earlier result");
    EXPECT_FALSE(QFile::exists(out + "/crash.djvu"));
    EXPECT_FALSE(QFile::exists(out + "/nothing.djvu"));
    EXPECT_TRUE(fake::leftoverParts(out).isEmpty());
}

TEST_F(ConversionRunTest, AResultMissingPagesIsReportedAndTheEarlierOutputKept) {
    installConverter(fake::kWriteDjvu);  // one page, whatever the source
    const QString book = sources + "/book.pdf";
    // The book has 3 pages but the converter writes 1, so the page-count check keeps the earlier
    // book.djvu; the 1-page leaflet passes.
    ASSERT_TRUE(pdfgen::writePdf(book, pdfgen::simpleDocument(3, "Book")));
    fileList(*w).addRow(book);
    const QString leaflet = sources + "/leaflet.pdf";
    ASSERT_TRUE(pdfgen::writePdf(leaflet, pdfgen::simpleDocument(1, "Leaflet")));
    fileList(*w).addRow(leaflet);
    fake::writeFile(out + "/book.djvu", "an earlier result");
    ASSERT_TRUE(f.convert());

    ASSERT_EQ(messages().size(), 1);
    const QString report = messages().first();
    EXPECT_TRUE(report.startsWith("1 of 2 files could not be converted")) << report.toStdString();
    EXPECT_TRUE(report.contains(book));
    EXPECT_TRUE(report.contains("the result has 1 of 3 pages; the earlier output was kept"))
        << report.toStdString();
    EXPECT_EQ(fake::readAll(out + "/book.djvu"), "an earlier result");
    EXPECT_EQ(fake::readAll(out + "/leaflet.djvu"), fake::kDjvuBytes);
    EXPECT_TRUE(fake::leftoverParts(out).isEmpty());
}

TEST_F(ConversionRunTest, SameOutputTwiceAndOutputOverSource) {
    installConverter(kCountRun + fake::kWriteDjvu);
    QDir().mkpath(sources + "/one");
    QDir().mkpath(sources + "/two");
    addSource("one/a.pdf");
    addSource("two/a.pdf");
    ASSERT_TRUE(f.convert());
    EXPECT_EQ(messages().last(), "Done.");
    EXPECT_TRUE(QFile::exists(out + "/a.djvu"));
    // Two sources named a.pdf in different folders share one output folder, so the second result
    // is named a (2).djvu.
    EXPECT_TRUE(QFile::exists(out + "/a (2).djvu"));

    fileList(*w).clear();
    const QString djvu = addSource("already.djvu");
    // A .djvu source saved beside itself would have its result replace it. The row is therefore
    // refused without running the converter, and the source keeps the bytes addSource wrote.
    outputOptions(*w).setOption(SaveOption::BesideSource, true);
    const int before = converterRuns();
    ASSERT_TRUE(f.convert());
    EXPECT_TRUE(messages().last().startsWith("1 of 1 file")) << messages().last().toStdString();
    EXPECT_EQ(converterRuns(), before);
    EXPECT_EQ(fake::readAll(djvu), fake::minimalPdf());
}

TEST_F(ConversionRunTest, AMissingConverterIsNamedOnce) {
    // With PATH pointing nowhere and no converter installed, both rows fail. The report gives the
    // install hint once, not once per file, and names the program folder.
    ScopedEnv path("PATH", "/nonexistent");
    addSource("a.pdf");
    addSource("b.pdf");
    ASSERT_TRUE(f.convert());
    ASSERT_EQ(messages().size(), 1);
    const QString report = messages().first();
    EXPECT_TRUE(report.startsWith("2 of 2 files")) << report.toStdString();
    EXPECT_EQ(report.count("apt-get install pdf2djvu"), 1) << report.toStdString();
    EXPECT_TRUE(report.contains(QDir::toNativeSeparators(converterFolder())));
}

TEST_F(ConversionRunTest, DuringARunTheListAndTheButtonAreGuarded) {
    // kWaitForGo holds the first conversion until letConverterGo, which leaves time to try every
    // action the run must block.
    installConverter(kCountRun + kWaitForGo + fake::kWriteDjvu);
    addSource("a.pdf");
    addSource("b.pdf");
    startRun();
    ASSERT_TRUE(fake::waitForFile(converterFolder() + "/started"));
    EXPECT_TRUE(conversionRun(*w).isBusy());

    button(*w, "startButton").click();  // a second run does not start
    fileListView(*w).setSelectedRow(0);
    doubleClickList(*w);
    pressDeleteOnList(*w);
    button(*w, "clearListButton").click();
    // The list must be unchanged after the start button, the double-click, Delete and Clear.
    EXPECT_EQ(fileList(*w).count(), 2);

    letConverterGo();
    ASSERT_TRUE(runEnded());
    // Two converter runs for two rows mean the second click started no extra pass.
    EXPECT_EQ(converterRuns(), 2);
    EXPECT_EQ(messages(), QStringList({"Done."}));
}

TEST_F(ConversionRunTest, RowsThatVanishDuringARunAreSkippedQuietly) {
    installConverter(kCountRun + kWaitForGo + fake::kWriteDjvu);
    addSource("a.pdf");
    addSource("b.pdf");
    addSource("c.pdf");
    startRun();
    ASSERT_TRUE(fake::waitForFile(converterFolder() + "/started"));
    // Something that ignores the hourglass empties the list while the first file converts.
    fileList(*w).clear();
    letConverterGo();
    ASSERT_TRUE(runEnded());
    // Rows gone before their turn are skipped without a failure message, so the run ends with the
    // plain Done.
    EXPECT_EQ(converterRuns(), 1);
    EXPECT_EQ(messages(), QStringList({"Done."}));
    EXPECT_FALSE(QFile::exists(out + "/b.djvu"));
}

TEST_F(ConversionRunTest, ASlowFileShowsTheWaitingCounterAndAdvancesTheBar) {
    installConverter(kWaitForGo + fake::kWriteDjvu);
    addSource("slow.pdf");
    // With a one-minute interval no poll happens before the test sets its own, so the first checks
    // see the bar before any waiting step.
    conversionRun(*w).setPollInterval(60000);  // no poll until the converter runs
    startRun();
    ASSERT_TRUE(fake::waitForFile(converterFolder() + "/started"));
    EXPECT_EQ(progressBar(*w).barText(), "Processing: slow.pdf");
    EXPECT_EQ(progressBar(*w).barValue(), 100);

    // Poll 50 shows the counter, poll 200 moves the bar a tenth of the file's share on.
    conversionRun(*w).setPollInterval(1);
    ASSERT_TRUE(fake::waitUntil([&] { return progressBar(*w).barValue() > 100; }));
    // The single file's share is 100, so a tenth of it moves the bar from 100 to 110.
    EXPECT_EQ(progressBar(*w).barValue(), 110);
    const QString text = progressBar(*w).barText();
    EXPECT_TRUE(text.startsWith("Processing: slow.pdf, Please wait.. ")) << text.toStdString();
    // The counter is the text's last word, and it is already at 150 or above once the bar has
    // moved.
    EXPECT_GE(text.section(' ', -1).toInt(), 150) << text.toStdString();

    letConverterGo();
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(messages(), QStringList({"Done."}));
    EXPECT_EQ(progressBar(*w).barText(), "Progress Bar");
    EXPECT_EQ(progressBar(*w).barValue(), 0);
}

TEST_F(ConversionRunTest, ClosingTheWindowDuringARunStopsTheConverterAndTheProgramEnds) {
    // The converter starts a helper in its process group, begins its output and waits.
    installConverter(fake::kHangWithHelper);
    addSource("a.pdf");
    w->show();
    startRun();
    ASSERT_TRUE(fake::waitForFile(converterFolder() + "/started"));
    // The converter script leaves its own pid, its helper's pid and its temporary folder in files
    // that the test reads.
    const qint64 converter = fake::readAll(converterFolder() + "/pid").trimmed().toLongLong();
    const qint64 helper = fake::readAll(converterFolder() + "/helper").trimmed().toLongLong();
    const QString tmpdir = QString::fromUtf8(fake::readAll(converterFolder() + "/tmpdir"));
    ASSERT_GT(converter, 0);
    ASSERT_GT(helper, 0);
    ASSERT_TRUE(tmpdir.contains("tessarine-run-")) << tmpdir.toStdString();
    ASSERT_FALSE(fake::leftoverParts(out).isEmpty()) << "the converter writes a part file";

    // The program's own event loop: closing its last window must end it, nothing else.
    ASSERT_TRUE(QGuiApplication::quitOnLastWindowClosed());
    // Queued at 0 ms, the close runs only once the exec loop has started.
    QTimer::singleShot(0, w, &QWidget::close);
    // A hung program exits with 99 after 30 s, which fails the check instead of blocking the test.
    QTimer::singleShot(30000, [] { QCoreApplication::exit(99); });  // a hung program
    EXPECT_EQ(QCoreApplication::exec(), 0);

    EXPECT_FALSE(conversionRun(*w).isBusy());
    EXPECT_EQ(f.endProgramCalls, 1);
    // A process does not end at once, so each one is polled until it is gone.
    EXPECT_TRUE(fake::waitUntil([&] { return !fake::processAlive(converter); }));
    EXPECT_TRUE(fake::waitUntil([&] { return !fake::processAlive(helper); }));
    EXPECT_TRUE(fake::leftoverParts(out).isEmpty());
    EXPECT_FALSE(QFile::exists(out + "/a.djvu"));
    // The run's temporary folder is removed along with the stopped run.
    EXPECT_FALSE(QFileInfo::exists(tmpdir));
    EXPECT_TRUE(messages().isEmpty()) << "a stopped run says nothing";
}

}  // namespace
