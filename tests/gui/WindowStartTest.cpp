// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/WindowStart.h"

#include "gui/filelist/FileListModel.h"
#include "support/FileTree.h"
#include "support/UndecodableFile.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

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

// A folder that its owner may not search (nor list) for the life of the object.
class UnsearchableFolder {
public:
    explicit UnsearchableFolder(const QString& folder) : folder_(folder) {
        QFile::setPermissions(folder_, QFileDevice::Permissions());
    }
    ~UnsearchableFolder() {
        QFile::setPermissions(
            folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
    UnsearchableFolder(const UnsearchableFolder&) = delete;
    UnsearchableFolder& operator=(const UnsearchableFolder&) = delete;

private:
    QString folder_;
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
    EXPECT_EQ(started.dialogs.messageTexts(),
              QStringList{"These could not be added:\n\n" + tree.path("work/gone.pdf") +
                          " (No such file or directory)"});

    // The same paths dropped on a window that was started without any: the missing one is
    // skipped without a word.
    WindowFixture dropped;
    MainWindow& other = dropped.create();
    startWindow(other, {});
    {
        CurrentFolder current(tree.path("work"));
        other.addDroppedPaths(droppedForm(given));
    }
    EXPECT_EQ(rows(other), rows(window));
    EXPECT_TRUE(dropped.dialogs.messages.empty());
}

// Every path of the command line that leads to nothing is named with the system's reason,
// all of them in one warning once the others are in the list; a drop of the same paths
// adds the same rows and says nothing. Root may search every folder, so the row of a folder
// the user may not search counts only in the unprivileged pass.
TEST(WindowStart, PathsFromTheCommandLineThatLeadNowhereAreNamedInOneWarning) {
    FileTree tree;
    const QString present = tree.file("a.pdf");
    tree.file("scans/x.pdf");
    tree.link("dangling.pdf", "gone/target.pdf");
    tree.link("linked.pdf", "a.pdf");
    const UndecodableFile undecodable(tree.path());
    ASSERT_TRUE(undecodable.made());
    tree.file("locked/inside.pdf");
    const UnsearchableFolder locked(tree.path("locked"));
    const bool searchable = QFileInfo::exists(tree.path("locked/inside.pdf"));
    struct Row {
        QString path;
        QString reason;  // empty: the path is added
    };
    std::vector<Row> table = {
        {present, ""},
        {tree.path("missing.pdf"), "No such file or directory"},
        {tree.path("scans"), ""},
        {tree.path("missing folder"), "No such file or directory"},
        {tree.path("dangling.pdf"), "No such file or directory"},
        {tree.path("linked.pdf"), ""},
        {tree.path("a.pdf/below.pdf"), "Not a directory"},
        // The text that the bytes of "bad\xff.pdf" give: it names no file.
        {QString::fromLocal8Bit(QFile::encodeName(tree.path()) + "/bad\xff.pdf"),
         "the file name is not valid UTF-8; rename it"},
    };
    if (!searchable) {
        table.push_back({tree.path("locked/inside.pdf"), "Permission denied"});
    }
    QStringList given;
    QStringList notAdded;
    for (const Row& row : table) {
        given << row.path;
        if (!row.reason.isEmpty()) {
            notAdded << row.path + " (" + row.reason + ")";
        }
    }
    const QStringList added = {present, tree.path("scans/x.pdf"), tree.path("linked.pdf")};

    WindowFixture started;
    MainWindow& window = started.create();
    startWindow(window, given);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !started.dialogs.messages.empty(); }));
    ASSERT_EQ(started.dialogs.messages.size(), 1u);
    const ScriptedDialogs::Message& message = started.dialogs.messages.front();
    EXPECT_EQ(message.text, "These could not be added:\n\n" + notAdded.join('\n'));
    EXPECT_EQ(message.title, window.applicationTitle());
    EXPECT_EQ(message.icon, MessageIcon::Warning);
    EXPECT_EQ(message.buttons, MessageButtons::Ok);
    EXPECT_EQ(rows(window), added);  // all in the list before the warning shows

    WindowFixture dropped;
    MainWindow& other = dropped.create();
    startWindow(other, {});
    other.addDroppedPaths(given);
    EXPECT_TRUE(dropped.dialogs.messages.empty());
    for (const QString& path : added) {
        EXPECT_TRUE(rows(other).contains(path)) << path.toStdString();
    }
}

TEST(WindowStart, DroppedFormKeepsAbsolutePathsAndAnchorsRelativeOnes) {
    FileTree tree;
    CurrentFolder current(tree.path());
    const QString here = QDir::currentPath();
    EXPECT_EQ(droppedForm({"/abs/My Scans/", "/abs/./x.pdf", "a.pdf", "sub/../b.pdf", "dir/"}),
              (QStringList{"/abs/My Scans/", "/abs/./x.pdf", here + "/a.pdf", here + "/b.pdf",
                           here + "/dir"}));
}
