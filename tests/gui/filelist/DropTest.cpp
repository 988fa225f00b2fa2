// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/filelist/FileListModel.h"
#include "gui/filelist/FileListView.h"
#include "support/FileTree.h"
#include "support/WindowFixture.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QImage>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Each test gets a started window and its own temporary file tree.
class DropTest : public ::testing::Test {
protected:
    void SetUp() override { w = &f.start(); }

    // Sends a whole drag over the list: enter, move and, when accepted, the drop.
    bool drag(QMimeData* data) {
        // Drag events go to the viewport, where an item view receives them.
        QWidget* target = fileListView(*w).viewport();
        const QPoint at(10, 10);
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &move);
        // As in a real drag, the drop is sent only after both enter and move were accepted, so
        // false means the list refused the drag.
        if (!enter.isAccepted() || !move.isAccepted()) {
            return false;
        }
        QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }
    // Local paths become file URLs, and the extra URLs are appended after them.
    bool dropPaths(const QStringList& paths, const QList<QUrl>& extra = {}) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& p : paths) {
            urls << QUrl::fromLocalFile(p);
        }
        data.setUrls(urls + extra);
        return drag(&data);
    }
    QStringList rows() const {
        return QStringList(fileList(*w).texts().begin(), fileList(*w).texts().end());
    }

    WindowFixture f;
    MainWindow* w = nullptr;
    FileTree tree;
};

TEST_F(DropTest, FilesAreAddedAsDroppedWhateverTheirType) {
    const QString notes = tree.file("notes.txt");
    const QString tilde = tree.file("~draft.pdf");
    const QString odd = tree.file("-a \"q\" Ж.pdf");
    // A direct drop takes any type and any name, including a leading tilde, quotes, spaces and
    // non-Latin letters.
    EXPECT_TRUE(dropPaths({notes, tilde, odd}));
    // Dropping the same file again adds it a second time, as the expected rows show.
    EXPECT_TRUE(dropPaths({notes}));
    EXPECT_EQ(rows(), QStringList({notes, tilde, odd, notes}));
    EXPECT_TRUE(f.dialogs.messages.empty());
    EXPECT_EQ(w->mousePointer(), Pointer::Default);
    // A drop stores no extension, unlike the Add Folder button.
    EXPECT_EQ(f.stored("Extension"), "<absent>");
}

// Each dropped entry is finished before the next one starts, and a folder is read level by level:
// top's files, then those of sub and sub2, then deeper.
TEST_F(DropTest, FoldersAreScannedForEveryFileLevelByLevel) {
    tree.file("top/b.txt");
    tree.file("top/a.pdf");
    tree.file("top/~skip.pdf");
    // ~skip.pdf is skipped inside a folder, while a tilde file dropped directly (see the test
    // above) is kept.
    tree.file("top/.hidden");  // hidden and archive: skipped
    tree.file("top/sub/c.doc");
    tree.file("top/sub/deeper/d");
    tree.file("top/sub2/e.pdf");
    tree.file("other/f.pdf");
    const QString loose = tree.file("loose.pdf");
    EXPECT_TRUE(dropPaths({tree.path("top"), loose, tree.path("other")}));

    const QStringList got = rows();
    ASSERT_EQ(got.size(), 7) << got.join("\n").toStdString();
    // Sets are used because the test fixes no order among the files of the same level.
    EXPECT_EQ(QSet<QString>(got.begin(), got.begin() + 2),
              QSet<QString>({tree.path("top/a.pdf"), tree.path("top/b.txt")}));
    EXPECT_EQ(QSet<QString>(got.begin() + 2, got.begin() + 4),
              QSet<QString>({tree.path("top/sub/c.doc"), tree.path("top/sub2/e.pdf")}));
    EXPECT_EQ(got[4], tree.path("top/sub/deeper/d"));
    EXPECT_EQ(got[5], loose);
    EXPECT_EQ(got[6], tree.path("other/f.pdf"));
}

// Plain text, an image and a web URL give no local file, so every one of these drags is refused
// and no row is added.
TEST_F(DropTest, DragsWithoutLocalFilesAreRefused) {
    QMimeData text;
    text.setText("just some words");
    EXPECT_FALSE(drag(&text));
    QMimeData image;
    image.setImageData(QImage(4, 4, QImage::Format_RGB32));
    EXPECT_FALSE(drag(&image));
    QMimeData web;
    web.setUrls({QUrl("https://example.org/a.pdf")});
    EXPECT_FALSE(drag(&web));
    EXPECT_EQ(fileList(*w).count(), 0);
}

TEST_F(DropTest, NonLocalAndVanishedEntriesAreSkipped) {
    const QString kept = tree.file("kept.pdf");
    const QString gone = tree.file("gone.pdf");
    tree.remove("gone.pdf");
    // The drop is still accepted: the vanished file and the web URL are dropped, and only the
    // existing file is kept.
    EXPECT_TRUE(dropPaths({gone, kept}, {QUrl("https://example.org/x.pdf")}));
    EXPECT_EQ(rows(), QStringList({kept}));
}

TEST_F(DropTest, ClearingTheListDuringAFolderDropWorks) {
    for (int i = 0; i < 30; ++i) {
        tree.file(QString("big/d%1/f.pdf").arg(i));
    }
    fileList(*w).addRow("/earlier.pdf");
    // A drop shows no hourglass, and the scan lets window events run: a click on
    // "Clear List" that arrives meanwhile empties the list, and the scan goes on.
    bool cleared = false;
    // The queued call runs only once events are processed, so it can only run during the scan
    // inside dropPaths.
    QMetaObject::invokeMethod(
        w,
        [&] {
            button(*w, "clearListButton").click();
            cleared = true;
        },
        Qt::QueuedConnection);
    EXPECT_TRUE(dropPaths({tree.path("big")}));
    EXPECT_TRUE(cleared);
    // All 30 scanned files are present after the clear, and the row that was there before is gone.
    EXPECT_EQ(fileList(*w).count(), 30);
    EXPECT_FALSE(fileList(*w).contains("/earlier.pdf"));
}

}  // namespace
