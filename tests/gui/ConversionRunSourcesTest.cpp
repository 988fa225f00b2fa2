// SPDX-License-Identifier: GPL-3.0-or-later
// The window's run over rows that are each other's sources or name the same file: one runner
// for the whole run, which reserves every row's source before the first row starts.

#include "gui/OutputOptions.h"
#include "gui/filelist/FileListModel.h"
#include "support/FakeConverter.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class ConversionRunSourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        w = &f.start();
        folder = f.workDir.path() + "/g";
        QDir().mkpath(folder);
        const QString converterFolder = f.programFolder() + "/pdf2djvu";
        QDir().mkpath(converterFolder);
        fake::writeConverter(converterFolder, "pdf2djvu",
                             "printf 'r\\n' >> \"$HERE/runs\"\n" + fake::kWriteDjvu);
    }
    int converterRuns() const {
        return static_cast<int>(QFile(f.programFolder() + "/pdf2djvu/runs").size() / 2);
    }
    QStringList files() const {
        QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    }

    WindowFixture f;
    MainWindow* w = nullptr;
    QString folder;
};

}  // namespace

TEST_F(ConversionRunSourcesTest, ARowsResultNeverReplacesAnotherRowsSource) {
    // x.pdf comes first: its result must not take the name of the user's own x.djvu, which
    // is a later row.
    fake::writeFile(folder + "/x.pdf", fake::minimalPdf());
    fake::writeFile(folder + "/x.djvu", "the user's own document");
    fileList(*w).addRow(folder + "/x.pdf");
    fileList(*w).addRow(folder + "/x.djvu");
    outputOptions(*w).setOption(SaveOption::BesideSource, true);
    ASSERT_TRUE(f.convert());

    EXPECT_EQ(fake::readAll(folder + "/x.djvu"), "the user's own document");
    EXPECT_EQ(fake::readAll(folder + "/x (2).djvu"), fake::kDjvuBytes);
    EXPECT_TRUE(f.dialogs.messageTexts().last().contains(folder + "/x.djvu: the result would"))
        << f.dialogs.messageTexts().last().toStdString();
}

TEST_F(ConversionRunSourcesTest, TheSameFileInTwoRowsIsConvertedOnce) {
    fake::writeFile(folder + "/a.pdf", fake::minimalPdf());
    QFile::link(folder, f.workDir.path() + "/glink");
    fileList(*w).addRow(folder + "/a.pdf");
    fileList(*w).addRow(folder + "/a.pdf");
    fileList(*w).addRow(f.workDir.path() + "/glink/a.pdf");
    outputOptions(*w).setOption(SaveOption::BesideSource, true);
    ASSERT_TRUE(f.convert());

    EXPECT_EQ(f.dialogs.messageTexts().last(), "Done.");
    EXPECT_EQ(converterRuns(), 1);
    EXPECT_EQ(files(), QStringList({"a.djvu", "a.pdf"}));
}
