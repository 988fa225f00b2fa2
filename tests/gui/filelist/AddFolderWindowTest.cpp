// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/filelist/FileListModel.h"
#include "support/FileTree.h"
#include "support/WindowFixture.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// "Add All PDF File(s) In Folder" through the real window: prompts, hourglass, rows.
TEST(AddFolderWindow, ScansUnderTheHourglassAndRemembersTheChoices) {
    WindowFixture f;
    MainWindow& w = f.start();
    FileTree tree;
    tree.file("SCAN.PDF");
    tree.file("notes.txt");
    tree.file("sub/b.pdf");
    f.dialogs.inputAnswers = {"pdf"};
    f.dialogs.folderAnswers = {tree.path()};
    QList<Pointer> pointers;
    // Each insertion notice records the window pointer at that moment, so the check below shows
    // the hourglass was up whenever rows arrived.
    QObject::connect(&fileList(w), &QAbstractItemModel::rowsInserted,
                     [&] { pointers << w.mousePointer(); });
    button(w, "addFolderButton").click();

    // The extension match ignores case (SCAN.PDF matches "pdf"), notes.txt is left out, and the
    // subfolder's file follows the top-level one.
    EXPECT_EQ(QStringList(fileList(w).texts().begin(), fileList(w).texts().end()),
              QStringList({tree.path("SCAN.PDF"), tree.path("sub/b.pdf")}));
    EXPECT_EQ(pointers, QList<Pointer>({Pointer::Hourglass, Pointer::Hourglass}));
    // Once the scan ends, the pointer is back to the default.
    EXPECT_EQ(w.mousePointer(), Pointer::Default);
    ASSERT_EQ(f.dialogs.inputs.size(), 1u);
    EXPECT_EQ(f.dialogs.inputs[0].prompt,
              "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for "
              "all doc files, etc.)");
    EXPECT_EQ(f.dialogs.inputs[0].title, "Tessarine");
    EXPECT_EQ(f.dialogs.inputs[0].preset, "pdf");
    EXPECT_EQ(f.dialogs.browses[0].title, "Please select folder:");
    EXPECT_EQ(f.stored("LastFolder"), tree.path());

    // The next click starts where the last one ended.
    f.dialogs.inputAnswers = {"*"};
    // The folder answers are used up, so this second run's folder dialog is cancelled.
    button(w, "addFolderButton").click();
    // The prompt is preset with the extension entered last time.
    EXPECT_EQ(f.dialogs.inputs[1].preset, "pdf");
    EXPECT_EQ(f.dialogs.browses[1].startFolder, tree.path());
    // "*" is stored although no folder was chosen, so the extension is saved before the folder
    // dialog opens.
    EXPECT_EQ(f.stored("Extension"), "*");
    EXPECT_EQ(fileList(w).count(), 2);  // the folder dialog was cancelled
}

}  // namespace
