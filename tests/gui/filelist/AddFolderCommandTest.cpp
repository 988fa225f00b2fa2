// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/SettingsStore.h"
#include "gui/filelist/AddFolderCommand.h"
#include "gui/shared/DialogReporter.h"
#include "support/FakeFileSystem.h"
#include "support/FileTree.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"
#include "support/Sorted.h"

#include <gtest/gtest.h>

namespace {

// The exact text of the extension prompt; \r\r is the line break these dialogs use.
const QString kPrompt = QStringLiteral(
    "Enter file extension to load:\r\r(* for all files, txt for all txt files, doc for all doc "
    "files, etc.)");

// The ui callbacks collect the added rows and window states, so tests check them directly.
// Settings live in a temporary ini file, so each test starts with nothing stored. The fake file
// system lets a test make listing a chosen folder fail.
class AddFolderCommandTest : public ::testing::Test {
protected:
    FileTree tree;
    QTemporaryDir settingsDir;
    SettingsStore settings{settingsDir.path() + "/settings.ini"};
    FakeFileSystem fs;
    ScriptedDialogs dialogs;
    DialogReporter scanReporter{dialogs, nullptr};
    QStringList rows;
    QList<WindowState> states;
    // Declared after every member it refers to, because members are built in declaration order.
    AddFolderUi ui{dialogs,
                   settings,
                   nullptr,
                   QStringLiteral("Tessarine"),
                   [this](WindowState state) { states << state; },
                   ScanContext{fs, scanReporter, [this](const QString& row) { rows << row; }, {}},
                   {}};

    // The tree mixes extensions and letter case: a.pdf, b.txt and sub/c.PDF.
    void SetUp() override {
        tree.file("docs/a.pdf");
        tree.file("docs/b.txt");
        tree.file("docs/sub/c.PDF");
    }

    // Queues one answer for each prompt and then runs the command. An answer left unused stays
    // queued for the next click.
    void click(const QString& answer, const QString& folder) {
        dialogs.inputAnswers.push_back(answer);
        dialogs.folderAnswers.push_back(folder);
        addFolderFromDialogs(ui);
    }
};

TEST_F(AddFolderCommandTest, AsksForExtensionAndFolderAndAddsTheMatchingFiles) {
    click("pdf", tree.path("docs"));

    ASSERT_EQ(dialogs.inputs.size(), 1u);
    EXPECT_EQ(dialogs.inputs[0].prompt, kPrompt);
    EXPECT_EQ(dialogs.inputs[0].title, "Tessarine");
    EXPECT_EQ(dialogs.inputs[0].preset, "pdf");
    ASSERT_EQ(dialogs.browses.size(), 1u);
    EXPECT_EQ(dialogs.browses[0].title, "Please select folder:");
    // Nothing is stored yet, so the picker starts with no folder and the prompt offers the default
    // "pdf".
    EXPECT_EQ(dialogs.browses[0].startFolder, "");
    // Matching ignores case and descends into subfolders: "pdf" takes sub/c.PDF and skips b.txt.
    EXPECT_EQ(rows, tree.paths({"docs/a.pdf", "docs/sub/c.PDF"}));
    EXPECT_EQ(states, QList<WindowState>({WindowState::Busy, WindowState::Idle}));
    EXPECT_EQ(settings.read("Extension", "pdf"), "pdf");
    EXPECT_EQ(settings.read("LastFolder", ""), tree.path("docs"));
    EXPECT_EQ(ui.rememberedFolder, tree.path("docs"));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(AddFolderCommandTest, StarAnswerTakesEveryFileAndIsOfferedNextTime) {
    click("*", tree.path("docs"));
    // Rows are compared sorted, since with "*" the test does not fix the listing order.
    EXPECT_EQ(sorted(rows), tree.paths({"docs/a.pdf", "docs/b.txt", "docs/sub/c.PDF"}));

    click("txt", tree.path("docs/sub"));
    // The second click offers the previous answer and starts the picker in the previous folder.
    EXPECT_EQ(dialogs.inputs[1].preset, "*");
    EXPECT_EQ(dialogs.browses[1].startFolder, tree.path("docs"));
    // docs/sub holds only c.PDF, so no row is added.
    EXPECT_EQ(rows.size(), 3) << "no txt file below docs/sub";
    EXPECT_EQ(settings.read("Extension", "pdf"), "txt");
    EXPECT_EQ(settings.read("LastFolder", ""), tree.path("docs/sub"));
}

TEST_F(AddFolderCommandTest, CancelInEitherPromptEndsTheClick) {
    settings.write("Extension", "doc");
    settings.write("LastFolder", "/earlier");

    // Cancel in the extension prompt: nothing stored, no folder asked for.
    click("", tree.path("docs"));
    // An empty answer counts as Cancel.
    EXPECT_TRUE(dialogs.browses.empty());
    EXPECT_EQ(settings.read("Extension", "pdf"), "doc");

    // An answer and then Cancel in the folder picker: the answer is kept, the folder not.
    dialogs.inputAnswers.clear();
    dialogs.folderAnswers.clear();
    click("txt", "");
    ASSERT_EQ(dialogs.browses.size(), 1u);
    // The picker starts in the stored LastFolder.
    EXPECT_EQ(dialogs.browses[0].startFolder, "/earlier");
    EXPECT_EQ(settings.read("Extension", "pdf"), "txt");
    EXPECT_EQ(settings.read("LastFolder", ""), "/earlier");

    EXPECT_TRUE(rows.isEmpty());
    EXPECT_TRUE(states.isEmpty());
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(AddFolderCommandTest, FailedScanIsReportedAndThePointerComesBack) {
    // Listing docs/sub fails. a.pdf, found outside it, is still added, the error is shown once,
    // and the state still returns to Idle.
    fs.listingFailures[tree.path("docs/sub")] = SystemError::DeviceError;

    click("pdf", tree.path("docs"));

    EXPECT_EQ(rows, tree.paths({"docs/a.pdf"}));
    EXPECT_EQ(dialogs.messageTexts(),
              QStringList({"Device I/O error\r\nin Velquist2021/08/31.Form1.PushButton4_Click at "
                           "line 122\r\rPlease email screenshot of this message to "
                           "support@tessarine-studio.org"}));
    EXPECT_EQ(states, QList<WindowState>({WindowState::Busy, WindowState::Idle}));
}

}  // namespace
