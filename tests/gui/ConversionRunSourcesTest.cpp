// SPDX-License-Identifier: GPL-3.0-or-later
// The window's run over rows that are each other's sources or name the same file: one runner
// for the whole run, which reserves every row's source before the first row starts.

#include "gui/OutputOptions.h"
#include "gui/filelist/FileListModel.h"
#include "support/FakeConverter.h"
#include "support/WindowRunFixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class ConversionRunSourcesTest : public WindowRunFixture {
protected:
    void SetUp() override {
        startWindow();
        installConverter(kCountRun + fake::kWriteDjvu);
    }
    QStringList files() const {
        QStringList names = QDir(sources).entryList(QDir::Files | QDir::Hidden);
        names.sort();
        return names;
    }
};

}  // namespace

TEST_F(ConversionRunSourcesTest, ARowsResultNeverReplacesAnotherRowsSource) {
    // x.pdf comes first: its result must not take the name of the user's own x.djvu, which
    // is a later row.
    addSource("x.pdf");
    addSource("x.djvu", "the user's own document");
    outputOptions(*w).setOption(SaveOption::BesideSource, true);
    ASSERT_TRUE(f.convert());

    EXPECT_EQ(fake::readAll(sources + "/x.djvu"), "the user's own document");
    EXPECT_EQ(fake::readAll(sources + "/x (2).djvu"), fake::kDjvuBytes);
    EXPECT_TRUE(f.dialogs.messageTexts().last().contains(sources + "/x.djvu: the result would"))
        << f.dialogs.messageTexts().last().toStdString();
}

TEST_F(ConversionRunSourcesTest, TheSameFileInTwoRowsIsConvertedOnce) {
    addSource("a.pdf");
    QFile::link(sources, f.workDir.path() + "/glink");
    fileList(*w).addRow(sources + "/a.pdf");
    fileList(*w).addRow(f.workDir.path() + "/glink/a.pdf");
    outputOptions(*w).setOption(SaveOption::BesideSource, true);
    ASSERT_TRUE(f.convert());

    EXPECT_EQ(f.dialogs.messageTexts().last(), "Done.");
    EXPECT_EQ(converterRuns(), 1);
    EXPECT_EQ(files(), QStringList({"a.djvu", "a.pdf"}));
}
