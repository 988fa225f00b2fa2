#include "core/report/ErrorReport.h"
#include "support/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace {

const QString kLocation = QStringLiteral("in Velquist2021/08/31.Form1.Form_Load ");

TEST(ErrorReport, TextHasDescriptionLocationLineAndSupportAddress) {
    EXPECT_EQ(errorReportText("Type mismatch", kLocation, 138),
              "Type mismatch\r\nin Velquist2021/08/31.Form1.Form_Load at line 138\r\r"
              "Please email screenshot of this message to " +
                  supportAddress());
}

TEST(ErrorReport, UsualDescriptions) {
    const std::pair<int, const char*> cases[] = {{5, "Invalid procedure call or argument"},
                                                 {6, "Overflow"},
                                                 {9, "Subscript out of range"},
                                                 {13, "Type mismatch"},
                                                 {53, "File not found"},
                                                 {70, "Permission denied"},
                                                 {76, "Path not found"}};
    for (const auto& [number, text] : cases) {
        EXPECT_EQ(errorDescription(number), text) << number;
    }
}

TEST(ErrorReport, EveryFailureIsReportedAndTheProcedureGoesOn) {
    ScriptedDialogs dialogs;
    ReportingProcedure proc(dialogs, nullptr, kLocation);
    std::vector<int> ran;
    proc.step(100, [&] { raiseError(13); });
    proc.step(102, [&] { ran.push_back(102); });
    proc.step(104, [&] { raiseError(5); });
    proc.step(106, [&] { ran.push_back(106); });

    EXPECT_EQ(ran, (std::vector<int>{102, 106}));
    ASSERT_EQ(dialogs.messages.size(), 2u);
    EXPECT_TRUE(dialogs.messages[0].text.startsWith("Type mismatch\r\n"));
    EXPECT_TRUE(dialogs.messages[0].text.contains("at line 100\r\r"));
    EXPECT_TRUE(dialogs.messages[1].text.contains("at line 104\r\r"));
    for (const auto& m : dialogs.messages) {
        EXPECT_EQ(m.title, "Application Error");
        EXPECT_EQ(m.icon, MessageIcon::Warning);
        EXPECT_EQ(m.buttons, MessageButtons::Ok);
    }
}

TEST(ErrorReport, FailingTestRunsItsGuardedStepButNeverAnEarlyEnd) {
    ScriptedDialogs dialogs;
    ReportingProcedure proc(dialogs, nullptr, kLocation);
    EXPECT_TRUE(proc.test(142, [&]() -> bool { raiseError(13); }));
    EXPECT_FALSE(proc.endIf(102, [&]() -> bool { raiseError(13); }));
    EXPECT_TRUE(proc.endIf(102, [] { return true; }));
    EXPECT_FALSE(proc.test(142, [] { return false; }));
    EXPECT_EQ(dialogs.messages.size(), 2u);
}

TEST(ErrorReport, SpecialHandlerStopsTheProcedureWithoutTheReport) {
    ScriptedDialogs dialogs;
    ReportingProcedure proc(dialogs, nullptr, kLocation);
    proc.setSpecialHandler([](const RuntimeError& e) { return e.number == 20476; });
    bool after = false;
    proc.step(112, [] { raiseError(20476); });
    proc.step(114, [&] { after = true; });
    EXPECT_TRUE(proc.stopped());
    EXPECT_FALSE(after);
    EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
