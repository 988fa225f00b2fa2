// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/report/ErrorReport.h"
#include "gui/filelist/AddFilesCommand.h"
#include "gui/filelist/FileListModel.h"
#include "gui/shared/Dialogs.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace {

// The list starts with one row so that a repeated path can be tested. That row is cut from the
// result, so only rows the dialog added are returned. The scripted answer is queued first, and the
// call consumes it.
QStringList addWithAnswer(ScriptedDialogs& dialogs, const QStringList& answer) {
    FileListModel list;
    list.addRow("/already.pdf");
    dialogs.fileAnswers.push_back([answer] { return answer; });
    addFilesFromDialog(dialogs, nullptr, "Tessarine", list);
    return QStringList(list.texts().begin() + 1, list.texts().end());
}

TEST(AddFiles, DialogResultsBecomeRows) {
    struct Case {
        QStringList answer;
        QStringList rows;
    };
    const Case cases[] = {
        {{}, {}},
        {{"/docs/a.pdf"}, {"/docs/a.pdf"}},
        {{"/already.pdf"}, {"/already.pdf"}},  // a second row with the same text
        {{"/docs/notes.txt"}, {"/docs/notes.txt"}},
        {{"/docs/b.pdf", "/docs/a.pdf"}, {"/docs/b.pdf", "/docs/a.pdf"}},
        {{"/a.pdf", "/b.pdf"}, {"/a.pdf", "/b.pdf"}},
        // One file is taken as given; of several, doubled separators are collapsed.
        {{"/docs//a.pdf"}, {"/docs//a.pdf"}},
        {{"/docs//b.pdf", "/docs/a.pdf"}, {"/docs/b.pdf", "/docs/a.pdf"}},
    };
    for (const Case& c : cases) {
        ScriptedDialogs dialogs;
        EXPECT_EQ(addWithAnswer(dialogs, c.answer), c.rows) << c.answer.join(u'|').toStdString();
        // Every case opens exactly one file dialog, with the same title and filter, and shows no
        // message.
        ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
        EXPECT_EQ(dialogs.fileDialogs[0], "Add File(s) - Hold Ctrl to select multiple files");
        EXPECT_EQ(dialogs.lastFilter, "PDF (*.pdf)");
        EXPECT_TRUE(dialogs.messages.empty());
    }
}

TEST(AddFiles, TooManyFilesShowsItsOwnMessageAndAddsNothing) {
    ScriptedDialogs dialogs;
    FileListModel list;
    // The answer raises an error in place of returning files. FileNameBufferTooSmall gets its own
    // message, with no icon, and no rows are added.
    dialogs.fileAnswers.push_back(
        []() -> QStringList { raiseError(ErrorNumber::FileNameBufferTooSmall); });
    addFilesFromDialog(dialogs, nullptr, "Tessarine", list);
    EXPECT_EQ(list.count(), 0);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text,
              "You've selected too many files to add.\r\rPlease try adding via the \"Add All\" "
              "button.");
    EXPECT_EQ(dialogs.messages[0].title, "Tessarine");
    EXPECT_EQ(dialogs.messages[0].icon, MessageIcon::None);
}

TEST(AddFiles, OtherDialogFailuresGetTheReportAndTheHandlerGoesOn) {
    ScriptedDialogs dialogs;
    FileListModel list;
    // Any other error number gets the general report. That report names the handler and the line,
    // and the handler then carries on with an empty result.
    dialogs.fileAnswers.push_back([]() -> QStringList { raiseError(ErrorNumber::InvalidCall); });
    addFilesFromDialog(dialogs, nullptr, "Tessarine", list);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(dialogs.messages[0].text.contains("PushButton1_Click at line 112\r\r"));
    EXPECT_EQ(list.count(), 0);  // the empty result then ends it at line 114
}

}  // namespace
