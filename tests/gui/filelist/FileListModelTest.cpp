// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/filelist/FileListModel.h"
#include "support/QtPrinters.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

QStringList texts(const FileListModel& model) {
    return QStringList(model.texts().begin(), model.texts().end());
}

// Several rows at once are the same rows as one by one, announced with a single notice
// that names exactly the new positions.
TEST(FileListModel, AddFileRowsAppendsInOrderWithOneNotice) {
    const struct {
        QStringList before;
        QStringList added;
    } cases[] = {
        {{}, {"/a.pdf"}},
        {{}, {"/a.pdf", "/b.pdf", "/c.pdf"}},
        {{"/x.pdf"}, {"/b.pdf", "/a.pdf", "/b.pdf"}},  // order kept, repeats kept
        {{"/x.pdf", "/y.pdf"}, {}},
        {{}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before.join(",").toStdString() + " + " + c.added.join(",").toStdString());
        FileListModel batched;
        FileListModel single;
        batched.addColumn("PDF File(s)");
        single.addColumn("PDF File(s)");
        for (const QString& text : c.before) {
            batched.addRow(text);
            single.addRow(text);
        }
        QSignalSpy aboutToInsert(&batched, &QAbstractItemModel::rowsAboutToBeInserted);
        QSignalSpy inserted(&batched, &QAbstractItemModel::rowsInserted);

        batched.addRows(c.added);
        for (const QString& text : c.added) {
            single.addRow(text);
        }

        EXPECT_EQ(texts(batched), c.before + c.added);
        EXPECT_EQ(texts(batched), texts(single));
        ASSERT_EQ(batched.rowCount(), single.rowCount());
        for (int row = 0; row < batched.rowCount(); ++row) {
            EXPECT_EQ(batched.data(batched.index(row, 0), Qt::DisplayRole),
                      single.data(single.index(row, 0), Qt::DisplayRole));
        }
        const int notices = c.added.isEmpty() ? 0 : 1;
        EXPECT_EQ(aboutToInsert.count(), notices);
        ASSERT_EQ(inserted.count(), notices);
        if (notices == 1) {
            EXPECT_EQ(inserted[0][1].toInt(), c.before.size());
            EXPECT_EQ(inserted[0][2].toInt(), c.before.size() + c.added.size() - 1);
        }
    }
}

}  // namespace

namespace {

// Rows count from 0, as in every Qt model. A row outside the list is answered harmlessly:
// the model is used from slots and event handlers, where nothing may raise.
TEST(FileListModel, RowsCountFromZeroAndRowsOutsideChangeNothing) {
    FileListModel model;
    model.addColumn("PDF File(s)");
    model.addRows({"/a.pdf", "/b.pdf", "/c.pdf"});
    EXPECT_EQ(model.text(0), "/a.pdf");
    EXPECT_EQ(model.text(2), "/c.pdf");
    EXPECT_TRUE(model.setText(1, "/B.pdf"));
    EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole).toString(), "/B.pdf");
    EXPECT_TRUE(model.removeAt(0));
    EXPECT_EQ(texts(model), QStringList({"/B.pdf", "/c.pdf"}));

    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    for (int row : {-1, 2, 100}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(model.text(row), QString());
        EXPECT_FALSE(model.setText(row, "x"));
        EXPECT_FALSE(model.removeAt(row));
    }
    EXPECT_EQ(texts(model), QStringList({"/B.pdf", "/c.pdf"}));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(removed.count(), 0);
}

}  // namespace
