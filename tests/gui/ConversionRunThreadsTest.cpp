// SPDX-License-Identifier: GPL-3.0-or-later
// Converter threads in the window's run: one file at a time, each converter asked for every
// processor, and a converter without the option run without it.

#include "gui/ConversionRun.h"
#include "gui/OutputOptions.h"
#include "gui/filelist/FileListModel.h"
#include "support/FakeConverter.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

namespace {

class ConversionRunThreadsTest : public ::testing::Test {
protected:
    void SetUp() override {
        w = &f.start();
        sources = f.workDir.path() + "/src";
        out = f.workDir.path() + "/out";
        QDir().mkpath(sources);
        QDir().mkpath(out);
        outputOptions(*w).setOption(SaveOption::ToFolder, true);
        outputFolderEdit(*w).setText(out + "/");
    }

    // Each run's arguments go to "<source name>.args", one per line.
    void installConverter(fake::Help help) {
        QDir().mkpath(converterFolder());
        fake::writeConverter(converterFolder(), "pdf2djvu",
                             QStringLiteral("last=\"\"; for a in \"$@\"; do last=\"$a\"; done\n"
                                            "for a in \"$@\"; do echo \"$a\"; done > "
                                            "\"$HERE/$(basename \"$last\").args\"\n") +
                                 fake::kDropThreadOption + fake::kWriteDjvu,
                             help);
    }
    QString converterFolder() const { return f.programFolder() + "/pdf2djvu"; }
    QStringList recorded(const QString& name) const {
        return QString::fromUtf8(fake::readAll(converterFolder() + "/" + name + ".args"))
            .split(u'\n', Qt::SkipEmptyParts);
    }
    int helpRequests() const {
        return fake::readAll(converterFolder() + "/help-asked").count("asked");
    }

    void addSource(const QString& name) {
        const QString path = sources + "/" + name;
        fake::writeFile(path, fake::minimalPdf());
        fileList(*w).addRow(path);
    }

    void runToEnd() {
        QSignalSpy finished(&conversionRun(*w), &ConversionRun::finished);
        button(*w, "startButton").click();
        ASSERT_TRUE(finished.count() == 1 || finished.wait(20000));
        ASSERT_EQ(f.dialogs.messageTexts().last(), "Done.");
    }

    WindowFixture f;
    MainWindow* w = nullptr;
    QString sources;
    QString out;
};

}  // namespace

TEST_F(ConversionRunThreadsTest, EachFileGetsEveryProcessorAndTheShownCommandSaysSo) {
    installConverter(fake::Help::WithThreads);
    addSource("a.pdf");
    addSource("b.pdf");
    runToEnd();

    const QString threads = QString::number(std::max(1, QThread::idealThreadCount()));
    for (const char* name : {"a.pdf", "b.pdf"}) {
        const QStringList args = recorded(name);
        ASSERT_EQ(args.size(), 6) << name;
        EXPECT_EQ(args.mid(0, 3), QStringList({"-j", threads, "-o"})) << name;
        EXPECT_EQ(args.mid(4), QStringList({"--", sources + "/" + name})) << name;
        EXPECT_EQ(fake::readAll(out + "/" + QFileInfo(name).completeBaseName() + ".djvu"),
                  fake::kDjvuBytes);
    }
    EXPECT_EQ(conversionRun(*w).lastCommandLine(),
              "\"" + QDir::toNativeSeparators(converterFolder() + "/pdf2djvu") + "\" -j " +
                  threads + " -o \"" + out + "/b.djvu\" \"" + sources + "/b.pdf\"");
    EXPECT_EQ(helpRequests(), 1) << "asked once for the run, not once per file";

    runToEnd();
    EXPECT_EQ(helpRequests(), 2) << "every run asks afresh";
}

TEST_F(ConversionRunThreadsTest, ConverterWithoutTheOptionRunsAsBefore) {
    installConverter(fake::Help::WithoutThreads);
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
