// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/WindowStart.h"

#include "gui/filelist/FileListModel.h"
#include "support/FileTree.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs the test with the current folder set to `folder`, as a file manager starting the
// program would.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& folder) : old_(QDir::currentPath()) {
        QDir::setCurrent(folder);
    }
    ~CurrentFolder() { QDir::setCurrent(old_); }

private:
    QString old_;
};

QStringList rows(MainWindow& window) {
    return QStringList(fileList(window).texts().begin(), fileList(window).texts().end());
}

}  // namespace

// "tessarine-studio a.pdf 'My Scans/' ...": the paths land in the list after the start-up,
// in the order given, exactly as a drop of the same paths would put them there.
TEST(WindowStart, PathsFromTheCommandLineAreAddedAsADropAddsThem) {
    FileTree tree;
    tree.file("work/a.pdf");
    tree.file("work/notes.txt");
    tree.file("work/My Scans/x.pdf");
    tree.file("work/My Scans/~lock.pdf");
    tree.file("work/My Scans/sub/y.djvu");
    tree.file("other/z.pdf");
    const QStringList given = {
        "a.pdf", "My Scans/", tree.path("other/z.pdf"), "./../work/notes.txt", "gone.pdf", "a.pdf"};
    const QStringList expected = {tree.path("work/a.pdf"),
                                  tree.path("work/My Scans/x.pdf"),
                                  tree.path("work/My Scans/sub/y.djvu"),
                                  tree.path("other/z.pdf"),
                                  tree.path("work/notes.txt"),
                                  tree.path("work/a.pdf")};

    WindowFixture started;
    {
        CurrentFolder current(tree.path("work"));
        startWindow(started.create(), given);
    }
    MainWindow& window = *started.window;
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(fileList(window).count(), 0);  // nothing before the start-up has finished
    ASSERT_TRUE(QTest::qWaitFor([&] { return fileList(window).count() == expected.size(); }))
        << rows(window).join('\n').toStdString();
    EXPECT_EQ(rows(window), expected);
    EXPECT_TRUE(started.dialogs.messages.empty());

    // The same paths dropped on a window that was started without any.
    WindowFixture dropped;
    MainWindow& other = dropped.create();
    startWindow(other, {});
    {
        CurrentFolder current(tree.path("work"));
        other.addDroppedPaths(droppedForm(given));
    }
    EXPECT_EQ(rows(other), rows(window));
}

TEST(WindowStart, DroppedFormKeepsAbsolutePathsAndAnchorsRelativeOnes) {
    FileTree tree;
    CurrentFolder current(tree.path());
    const QString here = QDir::currentPath();
    EXPECT_EQ(droppedForm({"/abs/My Scans/", "/abs/./x.pdf", "a.pdf", "sub/../b.pdf", "dir/"}),
              (QStringList{"/abs/My Scans/", "/abs/./x.pdf", here + "/a.pdf", here + "/b.pdf",
                           here + "/dir"}));
}
