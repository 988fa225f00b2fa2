// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/report/ErrorReport.h"
#include "core/samples/SampleRecord.h"
#include "core/samples/Scramble.h"
#include "core/settings/SettingsStore.h"
#include "gui/filelist/FileListModel.h"
#include "gui/samples/SampleLoader.h"
#include "gui/shared/DialogReporter.h"
#include "support/FakeFileSystem.h"
#include "support/FileTree.h"
#include "support/QtPrinters.h"
#include "support/ScriptedDialogs.h"
#include "support/Sorted.h"

#include <gtest/gtest.h>

namespace {

// The question asked on each press of the sample button.
const QString kQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

// The program folder is a temporary file tree, the settings live in a temporary INI file, and the
// dialogs and desktop record what they are asked to do.
class SampleFilesTest : public ::testing::Test {
protected:
    FileTree program;
    QTemporaryDir settingsDir;
    // This member is declared after settingsDir, so that folder already exists when the store is
    // built.
    SettingsStore settings{settingsDir.path() + "/settings.ini"};
    FakeFileSystem fs;
    ScriptedDialogs dialogs;
    RecordingDesktop desktop;
    FileListModel list;
    SampleLoadUi ui{SampleRecord{fs, settings, program.path(), {}}, dialogs, desktop, nullptr,
                    QStringLiteral("Tessarine")};

    // The recording runs inside a reporting procedure, as it does when the program starts.
    void startUp() {
        DialogReporter reporter(dialogs, nullptr);
        ReportingProcedure startUpProcedure(
            reporter, QStringLiteral("in Velquist2021/08/31.Form1.Form_Load "));
        recordSamplesAtStartUp(ui.record, startUpProcedure);
    }

    QString plainRecord() const {
        // The record is stored scrambled under Snapshot, and "absent" is returned when no record
        // was written.
        return unscrambleText(settings.read("Snapshot", "absent"), kSampleKey);
    }

    QStringList rows() const { return QStringList(list.texts().begin(), list.texts().end()); }

    // One answer is queued per press, so each press expects exactly one question. The default
    // answer is No, so no folder is opened.
    void press(MessageResult answer = MessageResult::No) {
        dialogs.messageAnswers.push_back(answer);
        loadSamples(ui, list);
    }
};

TEST_F(SampleFilesTest, FirstStartRecordsEveryFileOfTheSamplesFolder) {
    program.file("Samples/one.pdf");
    program.file("Samples/two.pdf");
    program.file("Samples/.hidden.pdf");
    program.file("Samples/sub/not-recorded.pdf");

    startUp();

    // Only files directly in Samples are recorded, hidden ones included. The list is sorted
    // because recording fixes no order.
    EXPECT_EQ(sorted(plainRecord().split(u'|')),
              program.paths({"Samples/.hidden.pdf", "Samples/one.pdf", "Samples/two.pdf"}));
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SampleFilesTest, OneSampleIsStoredWithoutSeparator) {
    program.file("Samples/only.pdf");
    startUp();
    EXPECT_EQ(plainRecord(), program.path("Samples/only.pdf"));
}

// With no samples the empty text is stored, and Samples is listed twice before that.
TEST_F(SampleFilesTest, NoSamplesStoresTheEmptyTextAfterLookingTwice) {
    startUp();
    EXPECT_EQ(settings.read("Snapshot", "absent"), "");
    EXPECT_EQ(fs.listedFolders.count(program.path("Samples")), 2);
}

TEST_F(SampleFilesTest, ARecordNamingExistingFilesIsKept) {
    program.file("Samples/one.pdf");
    startUp();
    const QString stored = settings.read("Snapshot", "");

    // A file added later is not recorded, because the earlier record still names existing files.
    program.file("Samples/later.pdf");
    startUp();

    EXPECT_EQ(settings.read("Snapshot", ""), stored);
}

// A record naming files that no longer exist stays as long as Samples is empty, and is replaced
// once it has files.
TEST_F(SampleFilesTest, StaleRecordIsTakenAgainOnlyWhenThereAreSamples) {
    const QString stale =
        scrambleText("/moved/away/Samples/one.pdf|/moved/away/Samples/two.pdf", kSampleKey);
    settings.write("Snapshot", stale);

    startUp();  // nothing in Samples yet: the old record stays
    EXPECT_EQ(settings.read("Snapshot", ""), stale);

    program.file("Samples/one.pdf");
    startUp();
    EXPECT_EQ(plainRecord(), program.path("Samples/one.pdf"));
}

TEST_F(SampleFilesTest, ButtonAddsEachSampleOnceAndAsksEveryTime) {
    program.file("Samples/one.pdf");
    program.file("Samples/two.pdf");
    startUp();
    const QStringList recorded = plainRecord().split(u'|');

    press();
    EXPECT_EQ(rows(), recorded) << "rows follow the recorded order";
    // A second press adds nothing, because each recorded path is already a row, yet the question
    // is asked again.
    press();
    EXPECT_EQ(rows(), recorded);

    ASSERT_EQ(dialogs.messages.size(), 2u);
    for (const auto& message : dialogs.messages) {
        EXPECT_EQ(message.text, kQuestion);
        EXPECT_EQ(message.title, "Tessarine");
        EXPECT_EQ(message.buttons, MessageButtons::YesNo);
        EXPECT_EQ(message.icon, MessageIcon::None);
        EXPECT_TRUE(message.defaultYes);
    }
    EXPECT_TRUE(desktop.folders.isEmpty()) << "No opens nothing";
}

TEST_F(SampleFilesTest, OnlyExactlyEqualRowsCountAsPresent) {
    const QString one = program.file("Samples/one.pdf");
    startUp();
    // The upper-case variant is not an exact match, so the sample is still added after the
    // existing rows.
    list.addRow(program.path("SAMPLES/ONE.PDF"));
    list.addRow("unrelated.pdf");

    press();

    EXPECT_EQ(rows(), QStringList({program.path("SAMPLES/ONE.PDF"), "unrelated.pdf", one}));
    EXPECT_TRUE(list.contains(one));
    EXPECT_FALSE(list.contains(one.toUpper()));
    EXPECT_FALSE(FileListModel().contains(one));
}

TEST_F(SampleFilesTest, MissingAndEmptyRecordedPathsAreSkipped) {
    const QString kept = program.file("Samples/kept.pdf");
    program.file("Samples/gone.pdf");
    // The record holds a vanished path, an empty entry between the separators and a trailing empty
    // entry, and all three are skipped.
    settings.write("Snapshot",
                   scrambleText(program.path("Samples/gone.pdf") + "||" + kept + "|", kSampleKey));
    program.remove("Samples/gone.pdf");

    press();

    EXPECT_EQ(rows(), QStringList({kept}));
    // Only the question is shown, with no message about the missing file.
    EXPECT_EQ(dialogs.messageTexts(), QStringList({kQuestion}));
}

TEST_F(SampleFilesTest, YesOpensTheSamplesFolder) {
    program.file("Samples/one.pdf");
    startUp();

    // Yes opens the Samples folder, and the sample is added as well.
    press(MessageResult::Yes);

    EXPECT_EQ(desktop.folders, QStringList({program.path("Samples")}));
    EXPECT_EQ(rows().size(), 1);
}

// An empty record adds no rows, but the question is still asked.
TEST_F(SampleFilesTest, EmptyRecordAddsNothingButStillAsks) {
    startUp();
    press();
    EXPECT_TRUE(rows().isEmpty());
    EXPECT_EQ(dialogs.messageTexts(), QStringList({kQuestion}));
}

}  // namespace
