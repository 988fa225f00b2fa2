#include "support/FakeConverter.h"
#include "gui/AppContext.h"
#include "gui/ProgressBar.h"
#include "gui/ConversionRun.h"
#include "gui/OutputOptions.h"
#include "gui/filelist/FileListModel.h"
#include "gui/filelist/FileListView.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The real window with a stand-in converter in its program folder.
class ConversionRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        w = &f.start();
        sources = f.workDir.path() + "/src";
        out = f.workDir.path() + "/out";
        QDir().mkpath(sources);
        QDir().mkpath(out);
        useOutputFolder(out + "/");
    }
    void installConverter(const QString& body) {
        const QString folder = f.programFolder() + "/pdf2djvu";
        QDir().mkpath(folder);
        fake::writeConverter(folder, "pdf2djvu", body);
    }
    void useOutputFolder(const QString& folder) {
        w->outputOptions->setOptionValue(w->Option1, true);
        w->Text1->setText(folder);
    }
    QString addSource(const QString& name) {
        const QString path = sources + "/" + name;
        fake::writeFile(path, fake::minimalPdf());
        w->list->addRow(path);
        return path;
    }
    QStringList messages() const { return f.dialogs.messageTexts(); }
    int converterRuns() const { return QFile(f.programFolder() + "/pdf2djvu/runs").size() / 2; }
    QString converterFolder() const { return f.programFolder() + "/pdf2djvu"; }

    WindowFixture f;
    MainWindow* w = nullptr;
    QString sources;
    QString out;
};

const QString kCountRun = QStringLiteral("printf 'r\\n' >> \"$HERE/runs\"\n");

TEST_F(ConversionRunTest, RefusalsBeforeAnythingIsConverted) {
    installConverter(kCountRun + fake::kWriteDjvu);
    w->PushButton2->click();
    EXPECT_EQ(messages(), QStringList({"No files added."}));

    addSource("a.pdf");
    w->Text1->setText(out + "/missing/");
    w->PushButton2->click();
    EXPECT_EQ(messages().last(), "Folder does not exist. Please select another folder.");

    w->outputOptions->setOptionValue(w->Option1, false);
    w->outputOptions->setOptionValue(w->Option2, false);
    w->Text1->setText(out + "/");
    w->PushButton2->click();
    EXPECT_EQ(messages().last(), ConversionRun::noSaveOptionMessage());
    EXPECT_EQ(converterRuns(), 0);
    for (const auto& m : f.dialogs.messages) {
        EXPECT_EQ(m.title, "Tessarine");
        EXPECT_EQ(m.icon, MessageIcon::None);
    }

    // Beside the source, a wrong folder text does not matter.
    w->outputOptions->setOptionValue(w->Option2, true);
    w->Text1->setText("");
    w->PushButton2->click();
    EXPECT_EQ(messages().last(), "Done.");
    EXPECT_TRUE(QFile::exists(sources + "/a.djvu"));
    EXPECT_FALSE(w->conversionRun->IsBusy);
}

TEST_F(ConversionRunTest, ConvertsEveryRowWithProgressAndEndsIdle) {
    installConverter(kCountRun + "sleep 0.3\n" + fake::kRecordArguments + fake::kWriteDjvu);
    const QString last = sources + "/d.pdf";
    for (const char* name : {"a.pdf", "b.x.pdf", "c", "d.pdf"}) {
        addSource(name);
    }
    QList<QPair<double, QString>> seen;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QPair<double, QString> now(w->ProgressBar1->barValue(), w->ProgressBar1->barText());
        if (seen.isEmpty() || seen.last() != now) {
            seen << now;
        }
        EXPECT_EQ(w->mousePointer(), 11);
    });
    watch.start(20);
    w->PushButton2->click();
    watch.stop();

    EXPECT_EQ(messages(), QStringList({"Done."}));
    for (const char* name : {"a.djvu", "b.x.djvu", "c.djvu", "d.djvu"}) {
        EXPECT_EQ(fake::readAll(out + "/" + name), fake::kDjvuBytes) << name;
    }
    EXPECT_TRUE(seen.contains({25.0, "Processing: a.pdf"}));
    EXPECT_TRUE(seen.contains({50.0, "Processing: b.x.pdf"}));
    EXPECT_TRUE(seen.contains({75.0, "Processing: c"}));
    EXPECT_TRUE(seen.contains({100.0, "Processing: d.pdf"}));
    EXPECT_EQ(w->ProgressBar1->barValue(), 0);
    EXPECT_EQ(w->ProgressBar1->barText(), "Progress Bar");
    EXPECT_EQ(w->mousePointer(), 0);
    EXPECT_TRUE(fake::leftoverParts(out).isEmpty());

    // What ran for the last file: a temporary output in the folder, then the source.
    const QStringList args = fake::recordedArguments(converterFolder());
    ASSERT_EQ(args.size(), 4);
    EXPECT_EQ(args[0], "-o");
    EXPECT_EQ(QFileInfo(args[1]).absolutePath(), QFileInfo(out).absoluteFilePath());
    EXPECT_EQ(args[2], "--");
    EXPECT_EQ(args[3], last);
    EXPECT_EQ(w->conversionRun->lastCommandLine(),
              "\"" + QDir::toNativeSeparators(converterFolder() + "/pdf2djvu") + "\" -o \"" + out +
                  "/d.djvu\" \"" + last + "\"");
}

TEST_F(ConversionRunTest, FailuresAreReportedAndGoodFilesStillConverted) {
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
    fake::writeFile(out + "/exit1.djvu", "an earlier result");
    w->PushButton2->click();

    ASSERT_EQ(messages().size(), 1);
    const QString report = messages().first();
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

TEST_F(ConversionRunTest, SameOutputTwiceAndOutputOverSource) {
    installConverter(kCountRun + fake::kWriteDjvu);
    QDir().mkpath(sources + "/one");
    QDir().mkpath(sources + "/two");
    addSource("one/a.pdf");
    addSource("two/a.pdf");
    w->PushButton2->click();
    EXPECT_EQ(messages().last(), "Done.");
    EXPECT_TRUE(QFile::exists(out + "/a.djvu"));
    EXPECT_TRUE(QFile::exists(out + "/a (2).djvu"));

    w->list->clear();
    const QString djvu = addSource("already.djvu");
    w->outputOptions->setOptionValue(w->Option2, true);
    const int before = converterRuns();
    w->PushButton2->click();
    EXPECT_TRUE(messages().last().startsWith("1 of 1 file")) << messages().last().toStdString();
    EXPECT_EQ(converterRuns(), before);
    EXPECT_EQ(fake::readAll(djvu), fake::minimalPdf());
}

TEST_F(ConversionRunTest, AMissingConverterIsNamedOnce) {
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", QByteArray("/nonexistent"));
    addSource("a.pdf");
    addSource("b.pdf");
    w->PushButton2->click();
    qputenv("PATH", path);
    ASSERT_EQ(messages().size(), 1);
    const QString report = messages().first();
    EXPECT_TRUE(report.startsWith("2 of 2 files")) << report.toStdString();
    EXPECT_EQ(report.count("apt-get install pdf2djvu"), 1) << report.toStdString();
    EXPECT_TRUE(report.contains(QDir::toNativeSeparators(converterFolder())));
}

TEST_F(ConversionRunTest, DuringARunTheListAndTheButtonAreGuarded) {
    installConverter(kCountRun + "sleep 0.4\n" + fake::kWriteDjvu);
    addSource("a.pdf");
    addSource("b.pdf");
    bool triedAll = false;
    QTimer::singleShot(150, [&] {
        w->PushButton2->click();  // a second run does not start
        w->ListView1->selectPosition(1);
        w->ListView1_DblClick();
        w->ListView1_KeyDown(46, {});
        w->PushButton6->click();
        EXPECT_EQ(w->list->count(), 2);
        triedAll = true;
    });
    w->PushButton2->click();
    EXPECT_TRUE(triedAll);
    EXPECT_EQ(converterRuns(), 2);
    EXPECT_EQ(messages(), QStringList({"Done."}));
}

TEST_F(ConversionRunTest, RowsThatVanishDuringARunAreSkippedQuietly) {
    installConverter(kCountRun + "sleep 0.3\n" + fake::kWriteDjvu);
    addSource("a.pdf");
    addSource("b.pdf");
    addSource("c.pdf");
    // Something that ignores the hourglass empties the list while the first file converts.
    QTimer::singleShot(100, [&] { w->list->clear(); });
    w->PushButton2->click();
    EXPECT_EQ(converterRuns(), 1);
    EXPECT_EQ(messages(), QStringList({"Done."}));
    EXPECT_FALSE(QFile::exists(out + "/b.djvu"));
}

TEST_F(ConversionRunTest, ClosingTheWindowDuringARunEndsTheProgramAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process runs this test again from the start; it finds the parent's folders
    // through the environment.
    if (qEnvironmentVariableIsEmpty("TESSARINE_CLOSE_TEST_DIR")) {
        qputenv("TESSARINE_CLOSE_TEST_DIR", f.workDir.path().toUtf8());
    }
    const QString shared = qEnvironmentVariable("TESSARINE_CLOSE_TEST_DIR");
    const QString program = shared + "/program";
    const QString pidFile = program + "/pdf2djvu/pid";
    QDir().mkpath(program + "/pdf2djvu");
    QDir().mkpath(shared + "/results");
    fake::writeConverter(program + "/pdf2djvu", "pdf2djvu",
                         "echo $$ > \"$HERE/pid\"\nsleep 30\n" + fake::kWriteDjvu);
    fake::writeFile(shared + "/a.pdf", fake::minimalPdf());
    EXPECT_EXIT(
        {
            AppContext context;
            context.programFolder = program;
            context.settings = f.settings.get();
            context.dialogs = &f.dialogs;
            context.desktop = &f.desktop;
            context.drawChance = [] { return 50; };
            context.endProgram = endProgramNow;
            MainWindow window(context);
            window.Form_Load();
            window.list->addRow(shared + "/a.pdf");
            window.outputOptions->setOptionValue(window.Option1, true);
            window.Text1->setText(shared + "/results");
            QTimer::singleShot(100, [&] {
                if (fake::waitForFile(pidFile)) {
                    window.close();
                }
            });
            window.PushButton2->click();
            std::exit(3);  // the run came back: closing did not end the program
        },
        ::testing::ExitedWithCode(0), "");
    qunsetenv("TESSARINE_CLOSE_TEST_DIR");
    // The converter the run had started is gone, and so is its unfinished output.
    const pid_t pid = fake::readAll(pidFile).trimmed().toInt();
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(fake::waitUntil([&] { return ::kill(pid, 0) != 0; }));
    EXPECT_TRUE(fake::leftoverParts(shared + "/results").isEmpty());
    EXPECT_FALSE(QFile::exists(shared + "/results/a.djvu"));
}

}  // namespace
