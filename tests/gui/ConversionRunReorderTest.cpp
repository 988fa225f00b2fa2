// SPDX-License-Identifier: GPL-3.0-or-later
// Rows moved, added or removed while the window converts: every row that was in the list at
// the start is converted exactly once, in the order the list has when its turn comes.

#include "gui/ConversionRun.h"
#include "gui/ProgressBar.h"
#include "gui/filelist/FileListModel.h"
#include "gui/filelist/FileListView.h"
#include "support/FakeConverter.h"
#include "support/WindowRunFixture.h"

#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class ConversionRunReorderTest : public WindowRunFixture {
protected:
    void SetUp() override {
        startWindow();
        // Each converter notes its source's name in "order", marks its start and waits for
        // the test's "go-<name>".
        installConverter(QStringLiteral("n=\"$(basename \"$4\")\"\n"
                                        "echo \"$n\" >> \"$HERE/order\"\n"
                                        "touch \"$HERE/started-$n\"\n"
                                        "while [ ! -e \"$HERE/go-$n\" ]; do sleep 0.02; done\n") +
                         fake::kWriteDjvu);
    }
    bool started(const QString& name) const {
        return fake::waitForFile(converterFolder() + "/started-" + name);
    }
    void let(const QString& name) const { fake::writeFile(converterFolder() + "/go-" + name, ""); }
    QStringList order() const {
        return QString::fromUtf8(fake::readAll(converterFolder() + "/order"))
            .split(u'\n', Qt::SkipEmptyParts);
    }
    void moveSelected(int row, Qt::Key key, int times) {
        FileListView& view = fileListView(*w);
        view.setSelectedRow(row);
        for (int i = 0; i < times; ++i) {
            QTest::keyClick(&view, key, Qt::ControlModifier);
        }
    }
    QStringList rows() const {
        QStringList names;
        for (const QString& text : fileList(*w).texts()) {
            names << QFileInfo(text).fileName();
        }
        return names;
    }
    double bar() const { return progressBar(*w).barValue(); }
    QString barText() const { return progressBar(*w).barText(); }
};

}  // namespace

TEST_F(ConversionRunReorderTest, MovedRowsAreConvertedOnceInTheirNewOrderAndAddedOnesNot) {
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf", "d.pdf"}) {
        addSource(name);
    }
    startRun();
    ASSERT_TRUE(started("a.pdf"));
    EXPECT_EQ(bar(), 25);
    EXPECT_EQ(barText(), "Processing: a.pdf");

    // While a.pdf converts: c.pdf, not yet converted, goes above it, a.pdf below the rest,
    // and a new row comes.
    moveSelected(2, Qt::Key_Up, 2);
    ASSERT_EQ(rows(), QStringList({"c.pdf", "a.pdf", "b.pdf", "d.pdf"}));
    moveSelected(1, Qt::Key_Down, 2);
    ASSERT_EQ(rows(), QStringList({"c.pdf", "b.pdf", "d.pdf", "a.pdf"}));
    addSource("e.pdf");
    let("a.pdf");

    // The files begun so far over the rows there are now: 2, 3 and 4 of 5.
    const QList<std::pair<QString, double>> next = {{"c.pdf", 40}, {"b.pdf", 60}, {"d.pdf", 80}};
    for (const auto& [name, value] : next) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(started(name));
        EXPECT_EQ(bar(), value);
        EXPECT_EQ(barText(), "Processing: " + name);
        let(name);
    }
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(order(), QStringList({"a.pdf", "c.pdf", "b.pdf", "d.pdf"}));
    EXPECT_EQ(f.dialogs.messageTexts(), QStringList({"Done."}));
    for (const char* name : {"a.djvu", "b.djvu", "c.djvu", "d.djvu"}) {
        EXPECT_EQ(fake::readAll(out + "/" + name), fake::kDjvuBytes) << name;
    }
    EXPECT_FALSE(QFile::exists(out + "/e.djvu"));
}

TEST_F(ConversionRunReorderTest, RowsRemovedBeforeTheirTurnAreNotConverted) {
    for (const char* name : {"a.pdf", "b.pdf", "c.pdf"}) {
        addSource(name);
    }
    startRun();
    ASSERT_TRUE(started("a.pdf"));
    // Something that ignores the hourglass removes b.pdf and the converting row.
    fileList(*w).removeAt(1);
    fileList(*w).removeAt(0);
    ASSERT_EQ(rows(), QStringList({"c.pdf"}));
    let("a.pdf");
    ASSERT_TRUE(started("c.pdf"));
    EXPECT_EQ(bar(), 200) << "the second file begun over one row";
    let("c.pdf");
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(order(), QStringList({"a.pdf", "c.pdf"}));
    EXPECT_EQ(f.dialogs.messageTexts(), QStringList({"Done."}));
}
