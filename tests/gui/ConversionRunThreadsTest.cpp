// SPDX-License-Identifier: GPL-3.0-or-later
// Converter threads in the window's run: one file at a time, each converter given the threads
// the command line's rule gives it alone, and a converter without the option run without it. The
// converter's help is asked for in the background from start-up on; the window never waits for it.

#include "core/converter/ConverterHelp.h"
#include "core/converter/ConverterProfile.h"
#include "core/converter/ConverterThreads.h"
#include "gui/ConversionRun.h"
#include "gui/ProgressBar.h"
#include "gui/filelist/FileListModel.h"
#include "support/FakeConverter.h"
#include "support/WindowRunFixture.h"

#include <QDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// The window starts with the converter in place, as a user's does, and asks it for its help
// then; the tests that look at thread options wait for the answer.
class ConversionRunThreadsTest : public WindowRunFixture {
protected:
    bool helpAnswered() {
        return fake::waitUntil(
            [&] { return conversionRun(*w).converterHelp().answer(converterPath()).has_value(); });
    }

    // Each run's arguments go to "<source name>.args", one per line.
    void installConverter(fake::Help help) {
        WindowRunFixture::installConverter(
            QStringLiteral("last=\"\"; for a in \"$@\"; do last=\"$a\"; done\n"
                           "for a in \"$@\"; do echo \"$a\"; done > "
                           "\"$HERE/$(basename \"$last\").args\"\n") +
                fake::kDropThreadOption + fake::kWriteDjvu,
            help);
    }
    QStringList recorded(const QString& name) const {
        return QString::fromUtf8(fake::readAll(converterFolder() + "/" + name + ".args"))
            .split(u'\n', Qt::SkipEmptyParts);
    }
    int helpRequests() const {
        return fake::readAll(converterFolder() + "/help-asked").count("asked");
    }

    void runToEnd() {
        startRun();
        ASSERT_TRUE(runEnded());
        ASSERT_EQ(f.dialogs.messageTexts().last(), "Done.");
    }
};

}  // namespace

// The rule of the command line: a document of pictures gets every processor, one of light
// pages (text) a single thread where the converter runs with large memory pages.
TEST_F(ConversionRunThreadsTest, EachFileGetsTheThreadsItsPagesCallFor) {
    installConverter(fake::Help::WithThreads);
    startWindow();
    ASSERT_TRUE(helpAnswered());
    addSource("text.pdf");
    addSource("scan.pdf", fake::minimalPdf(2 * kLightPageBytes));
    runToEnd();

    const QString every = QString::number(std::max(1, QThread::idealThreadCount()));
    const QString light = pdf2djvuProfile().getsLargePages() ? "1" : every;
    for (const auto& [name, threads] : {std::pair{"text.pdf", light}, {"scan.pdf", every}}) {
        const QStringList args = recorded(name);
        ASSERT_EQ(args.size(), 6) << name;
        EXPECT_EQ(args.mid(0, 3), QStringList({"-j", threads, "-o"})) << name;
        EXPECT_EQ(args.mid(4), QStringList({"--", sources + "/" + name})) << name;
        EXPECT_EQ(fake::readAll(out + "/" + QFileInfo(name).completeBaseName() + ".djvu"),
                  fake::kDjvuBytes);
    }
    EXPECT_EQ(conversionRun(*w).lastCommandLine(),
              "\"" + QDir::toNativeSeparators(converterFolder() + "/pdf2djvu") + "\" -j " + every +
                  " -o \"" + out + "/scan.djvu\" \"" + sources + "/scan.pdf\"");
    EXPECT_EQ(helpRequests(), 1) << "asked once at start-up, not once per file";

    runToEnd();
    EXPECT_EQ(helpRequests(), 1) << "the answer is kept while the program runs";
}

TEST_F(ConversionRunThreadsTest, ConverterWithoutTheOptionRunsAsBefore) {
    installConverter(fake::Help::WithoutThreads);
    startWindow();
    ASSERT_TRUE(helpAnswered());
    addSource("a.pdf");
    addSource("b.pdf");
    runToEnd();

    for (const char* name : {"a.pdf", "b.pdf"}) {
        const QStringList args = recorded(name);
        ASSERT_EQ(args.size(), 4) << name;
        EXPECT_EQ(args[0], "-o") << name;
        EXPECT_EQ(args[3], sources + "/" + name);
    }
    EXPECT_EQ(conversionRun(*w).lastCommandLine(),
              "\"" + QDir::toNativeSeparators(converterFolder() + "/pdf2djvu") + "\" -o \"" + out +
                  "/b.djvu\" \"" + sources + "/b.pdf\"");
    EXPECT_EQ(helpRequests(), 1);
}

TEST_F(ConversionRunThreadsTest, AConverterThatNeverAnswersItsHelpHoldsNothingUp) {
    // Never answers "--help"; converts a file only when the test lets it go on, long after
    // the five seconds that bring the waiting counter.
    QDir().mkpath(converterFolder());
    fake::writeFile(converterPath(),
                    "#!/bin/sh\n"
                    "HERE=\"$(dirname \"$0\")\"\n"
                    "if [ \"$1\" = --help ]; then touch \"$HERE/help-asked\"; exec sleep 60; fi\n"
                    "for a in \"$@\"; do echo \"$a\"; done > \"$HERE/$(basename \"$4\").args\"\n"
                    "touch \"$HERE/started-$(basename \"$4\")\"\n"
                    "while [ ! -e \"$HERE/go\" ]; do sleep 0.02; done\n" +
                        fake::kWriteDjvu.toUtf8());
    QFile::setPermissions(converterPath(),
                          QFile::permissions(converterPath()) | QFileDevice::ExeOwner);
    startWindow();
    ASSERT_TRUE(fake::waitForFile(converterFolder() + "/help-asked")) << "asked at start-up";
    addSource("first.pdf");
    addSource("second.pdf");
    w->show();
    int paints = 0;
    struct PaintCounter : QObject {
        int& count;
        explicit PaintCounter(int& c) : count(c) {}
        bool eventFilter(QObject*, QEvent* event) override {
            count += event->type() == QEvent::Paint ? 1 : 0;
            return false;
        }
    } counter(paints);
    progressBar(*w).installEventFilter(&counter);

    startRun();
    EXPECT_EQ(progressBar(*w).barText(), "Processing: first.pdf") << "shown at once";
    ASSERT_TRUE(fake::waitForFile(converterFolder() + "/started-first.pdf"));
    EXPECT_FALSE(conversionRun(*w).converterHelp().answer(converterPath()).has_value())
        << "the first file started while the help question was still open";
    EXPECT_EQ(recorded("first.pdf").first(), "-o") << "run without -j";

    // The bar's text changes every poll from the fifth second on, and each change is drawn.
    const int paintsBefore = paints;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return progressBar(*w).barText().startsWith("Processing: first.pdf, Please wait.. ") &&
                   paints > paintsBefore + 2;
        },
        30000))
        << progressBar(*w).barText().toStdString() << ", " << paints - paintsBefore << " paints";

    letConverterGo();
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(f.dialogs.messageTexts().last(), "Done.");
    EXPECT_EQ(recorded("second.pdf").first(), "-o") << "a converter that never answered gets no -j";
    EXPECT_FALSE(conversionRun(*w).converterHelp().answer(converterPath())->answered);
    progressBar(*w).removeEventFilter(&counter);
}
