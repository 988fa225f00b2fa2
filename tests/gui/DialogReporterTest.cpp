// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/shared/DialogReporter.h"

#include "core/report/ReportSteps.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

// The window shows every reported failure in the "Application Error" box.
TEST(DialogReporter, ShowsTheReportTextInTheApplicationErrorBox) {
    // Each step raises an error number, and the procedure hands it to the reporter, which is
    // expected to show one box per failing step; the two failing steps here give two boxes.
    ScriptedDialogs dialogs;
    DialogReporter reporter(dialogs, nullptr);
    const QString location = QStringLiteral("in Velquist2021/08/31.Form1.Form_Load ");
    ReportingProcedure proc(reporter, location);
    proc.step(StartUpStep::ApplySkin, [] { raiseError(13); });
    proc.step(StartUpStep::LoadHandCursor, [] { raiseError(5); });

    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_EQ(dialogs.messages[0].text,
              "Type mismatch\r\nin Velquist2021/08/31.Form1.Form_Load at line 100\r\r"
              "Please email screenshot of this message to support@tessarine-studio.org");
    EXPECT_TRUE(dialogs.messages[1].text.startsWith("Invalid procedure call or argument\r\n"));
    EXPECT_TRUE(dialogs.messages[1].text.contains("at line 104\r\r"));
    // Whatever the error, every box has the same title, a warning icon and a single OK button.
    for (const auto& m : dialogs.messages) {
        EXPECT_EQ(m.title, "Application Error");
        EXPECT_EQ(m.icon, MessageIcon::Warning);
        EXPECT_EQ(m.buttons, MessageButtons::Ok);
    }
}
