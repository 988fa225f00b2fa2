// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/report/ErrorReport.h"
#include "core/report/ReportLocations.h"
#include "core/report/ReportSteps.h"
#include "support/RecordingReporter.h"

#include <gtest/gtest.h>

namespace {

// The start-up location text, trailing space included, which every report entry of these
// procedures must carry unchanged.
const QString kLocation = QStringLiteral("in Velquist2021/08/31.Form1.Form_Load ");

// The layout is the description, then CR LF, then the location followed by "at line" and the
// number, then two CRs, then the request sentence ending in supportAddress().
TEST(ErrorReport, TextHasDescriptionLocationLineAndSupportAddress) {
    EXPECT_EQ(errorReportText("Type mismatch", kLocation, 138),
              "Type mismatch\r\nin Velquist2021/08/31.Form1.Form_Load at line 138\r\r"
              "Please email screenshot of this message to " +
                  supportAddress());
}

// Known numbers map to fixed texts. Any other number, such as 4242, gets the generic
// application-defined text.
TEST(ErrorReport, UsualDescriptions) {
    const std::pair<int, const char*> cases[] = {
        {5, "Invalid procedure call or argument"},
        {6, "Overflow"},
        {9, "Subscript out of range"},
        {13, "Type mismatch"},
        {53, "File not found"},
        {70, "Permission denied"},
        {76, "Path not found"},
        {481, "Invalid picture"},
        {4242, "Application-defined or object-defined error"}};
    for (const auto& [number, text] : cases) {
        EXPECT_EQ(errorDescription(number), text) << number;
    }
}

TEST(ErrorReport, EveryFailureIsReportedAndTheProcedureGoesOn) {
    RecordingReporter reporter;
    ReportingProcedure proc(reporter, kLocation);
    std::vector<int> ran;
    proc.step(StartUpStep::ApplySkin, [&] { raiseError(13); });
    proc.step(StartUpStep::CheckHandCursorFile, [&] { ran.push_back(102); });
    proc.step(StartUpStep::LoadHandCursor, [&] { raiseError(5); });
    proc.step(StartUpStep::OpenHomePageByChance, [&] { ran.push_back(106); });

    EXPECT_EQ(ran, (std::vector<int>{102, 106}));
    ASSERT_EQ(reporter.entries.size(), 2u);
    EXPECT_EQ(reporter.entries[0].number, 13);
    EXPECT_EQ(reporter.entries[0].description, "Type mismatch");
    EXPECT_EQ(reporter.entries[0].line, 100);
    EXPECT_EQ(reporter.entries[1].number, 5);
    EXPECT_EQ(reporter.entries[1].line, 104);
    for (const auto& entry : reporter.entries) {
        EXPECT_EQ(entry.location, kLocation);
    }
}

TEST(ErrorReport, OutOfMemoryInAStepIsReportedAsFailureSeven) {
    RecordingReporter reporter;
    ReportingProcedure proc(reporter, kLocation);
    EXPECT_FALSE(proc.step(StartConvertingStep::ShowHourglass, [] { throw std::bad_alloc(); }));
    ASSERT_EQ(reporter.entries.size(), 1u);
    EXPECT_EQ(reporter.entries[0].number, 7);
    EXPECT_EQ(reporter.entries[0].description, "Out of memory");
    EXPECT_EQ(reporter.entries[0].line, 120);
}

// If a test() check raises, it returns true so its guarded step still runs. If an endIf() check
// raises, it returns false so the procedure does not end early. Both failures are reported, which
// gives the two entries, while checks that return normally pass their value through.
TEST(ErrorReport, FailingTestRunsItsGuardedStepButNeverAnEarlyEnd) {
    RecordingReporter reporter;
    ReportingProcedure proc(reporter, kLocation);
    EXPECT_TRUE(proc.test(StartUpStep::CheckSaveToFolder, [&]() -> bool { raiseError(13); }));
    EXPECT_FALSE(proc.endIf(AddFolderStep::EndIfNoExtension, [&]() -> bool { raiseError(13); }));
    EXPECT_TRUE(proc.endIf(AddFolderStep::EndIfNoExtension, [] { return true; }));
    EXPECT_FALSE(proc.test(StartUpStep::CheckSaveToFolder, [] { return false; }));
    EXPECT_EQ(reporter.entries.size(), 2u);
}

// When the special handler accepts an error, the procedure stops: nothing is reported, stopped()
// turns true and later steps do not run.
TEST(ErrorReport, SpecialHandlerStopsTheProcedureWithoutTheReport) {
    RecordingReporter reporter;
    ReportingProcedure proc(reporter, kLocation);
    proc.setSpecialHandler([](const RuntimeError& e) { return e.number == 20476; });
    bool after = false;
    proc.step(AddFilesStep::ShowFileDialog, [] { raiseError(20476); });
    proc.step(AddFilesStep::EndIfNothingChosen, [&] { after = true; });
    EXPECT_TRUE(proc.stopped());
    EXPECT_FALSE(after);
    EXPECT_TRUE(reporter.entries.empty());
}

// Users quote these texts to support: they keep the first release's procedure names.
TEST(ReportLocations, KeepTheirTexts) {
    const std::pair<ReportSite, const char*> cases[] = {
        {ReportSite::StartUp, "in Velquist2021/08/31.Form1.Form_Load "},
        {ReportSite::StartConverting, "in Velquist2021/08/31.Form1.PushButton2_Click "},
        {ReportSite::AddFolder, "in Velquist2021/08/31.Form1.PushButton4_Click "},
        {ReportSite::FolderScan, "in Quillary2021/08/31.AddFolder.GetSubDirectories2016 "},
    };
    // Compared exactly, trailing space included, since the report text appends "at line" directly
    // after it.
    for (const auto& [site, text] : cases) {
        EXPECT_EQ(reportLocation(site), text);
    }
}

}  // namespace
