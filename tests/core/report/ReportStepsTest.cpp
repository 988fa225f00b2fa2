// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/report/ReportSteps.h"

#include <gtest/gtest.h>

#include <type_traits>
#include <utility>

namespace {

// Whether a reporting procedure's step() takes a line of this type.
template <typename Line, typename = void>
struct StepTakes : std::false_type {};
// This specialisation is picked only when calling step(Line, std::function<void()>) on a
// ReportingProcedure compiles. Otherwise std::void_t fails in substitution and the false_type
// primary remains.
template <typename Line>
struct StepTakes<Line, std::void_t<decltype(std::declval<ReportingProcedure&>().step(
                           std::declval<Line>(), std::function<void()>()))>> : std::true_type {};

// It has the same value as a real step such as ApplySkin (100), so rejecting it shows that the
// enum type, not the number, is what step() accepts.
enum class NotAStep { Line100 = 100 };

// A bare number no longer names a step, nor does any other enum: only those of the table.
static_assert(StepTakes<StartUpStep>::value);
// A second step enum is accepted as well, so step() is not tied to a single table.
static_assert(StepTakes<FolderTreeStep>::value);
// A scoped enum does not convert from int implicitly, so this also proves step() has no overload
// taking a plain number.
static_assert(!StepTakes<int>::value);
static_assert(!StepTakes<NotAStep>::value);

// The enum and enumerator names as text for the failure message, the enumerator's actual value,
// and the number it must keep.
struct PinnedStep {
    const char* procedure;
    const char* name;
    int value;
    int number;
};

// # stringises the enum and enumerator names. Example: PIN(StartUpStep, ApplySkin, 100) yields
// {"StartUpStep", "ApplySkin", the int value of StartUpStep::ApplySkin, 100}.
#define PIN(Procedure, Name, Number) \
    { #Procedure, #Name, static_cast < int>(Procedure::Name), Number }

// Users quote the step numbers of error reports to support: every step keeps the number
// it was given, repeated and out-of-order ones included.
TEST(ReportSteps, EveryStepKeepsItsNumber) {
    // Numbers may repeat within one enum: CheckOutputFolder and SayNoSaveOption are both 108,
    // three FolderTreeStep steps are 132, and both ClearListStep steps are 100. They may also run
    // out of order, as with RememberFolder at 333 between 106 and 112, and the same number recurs
    // across enums. Only each pinned value is checked.
    const PinnedStep steps[] = {
        PIN(StartUpStep, ApplySkin, 100),
        PIN(StartUpStep, CheckHandCursorFile, 102),
        PIN(StartUpStep, LoadHandCursor, 104),
        PIN(StartUpStep, OpenHomePageByChance, 106),
        PIN(StartUpStep, RecordSamples, 108),
        PIN(StartUpStep, RecordSamplesAgain, 128),
        PIN(StartUpStep, SetTitleIconAndApplicationTitle, 130),
        PIN(StartUpStep, AddListColumn, 132),
        PIN(StartUpStep, SetColumnWidth, 134),
        PIN(StartUpStep, RestoreOutputFolder, 136),
        PIN(StartUpStep, RestoreSaveToFolder, 138),
        PIN(StartUpStep, RestoreSaveBesideSource, 140),
        PIN(StartUpStep, CheckSaveToFolder, 142),
        PIN(StartUpStep, EnableFolderBox, 144),
        PIN(StartUpStep, DisableFolderBox, 146),

        PIN(AddFilesStep, ShowFileDialog, 112),
        PIN(AddFilesStep, EndIfNothingChosen, 114),
        PIN(AddFilesStep, TakeSingleFile, 120),
        PIN(AddFilesStep, AddSingleFile, 122),
        PIN(AddFilesStep, TakeChosenFile, 136),
        PIN(AddFilesStep, CollapseDoubledSeparators, 138),
        PIN(AddFilesStep, AddChosenFile, 140),

        PIN(StartConvertingStep, CheckListEmpty, 106),
        PIN(StartConvertingStep, CheckOutputFolder, 108),
        PIN(StartConvertingStep, SayNoSaveOption, 108),
        PIN(StartConvertingStep, CountRows, 110),
        PIN(StartConvertingStep, ReadSourceRow, 112),
        PIN(StartConvertingStep, SetBarValue, 114),
        PIN(StartConvertingStep, SetBarText, 116),
        PIN(StartConvertingStep, ShowHourglass, 120),
        PIN(StartConvertingStep, OutputPathInFolder, 124),
        PIN(StartConvertingStep, OutputPathBesideSource, 128),
        PIN(StartConvertingStep, FindConverter, 130),
        PIN(StartConvertingStep, BuildCommandLine, 132),
        PIN(StartConvertingStep, WaitForConverter, 134),
        PIN(StartConvertingStep, RestorePointer, 138),
        PIN(StartConvertingStep, ResetBarValue, 140),
        PIN(StartConvertingStep, ResetBarText, 142),
        PIN(StartConvertingStep, SayRunResult, 144),
        PIN(StartConvertingStep, SayFolderMissing, 146),
        PIN(StartConvertingStep, SayNoFilesAdded, 148),

        PIN(AddFolderStep, AskExtension, 100),
        PIN(AddFolderStep, EndIfNoExtension, 102),
        PIN(AddFolderStep, ChooseFolder, 104),
        PIN(AddFolderStep, EndIfNoFolder, 106),
        PIN(AddFolderStep, RememberFolder, 333),
        PIN(AddFolderStep, StoreRememberedFolder, 334),
        PIN(AddFolderStep, ShowHourglass, 112),
        PIN(AddFolderStep, RestorePointer, 136),

        PIN(FolderTreeStep, StartFolderList, 114),
        PIN(FolderTreeStep, CollectSubFolders, 116),
        PIN(FolderTreeStep, DropTrailingSeparator, 120),
        PIN(FolderTreeStep, ListFiles, 122),
        PIN(FolderTreeStep, SkipTildeName, 126),
        PIN(FolderTreeStep, JoinPath, 128),
        PIN(FolderTreeStep, CheckFile, 132),
        PIN(FolderTreeStep, AddFile, 132),
        PIN(FolderTreeStep, AddFolderRows, 132),

        PIN(ClearListStep, RefuseWhileBusy, 100),
        PIN(ClearListStep, RemoveAllRows, 100),

        PIN(LoadSamplesStep, AddRecordedSamples, 100),

        PIN(ChooseOutputFolderStep, BrowseForFolder, 100),
        PIN(ChooseOutputFolderStep, EndIfCancelled, 102),
        PIN(ChooseOutputFolderStep, StoreChosenFolder, 104),
        PIN(ChooseOutputFolderStep, SetFolderWithSeparator, 106),
        PIN(ChooseOutputFolderStep, SetFolderAsChosen, 108),

        PIN(FolderScanStep, ClearFoundFolders, 104),
        PIN(FolderScanStep, SkipMissingFolder, 108),
        PIN(FolderScanStep, SkipOverlongPath, 110),
        PIN(FolderScanStep, ReadFolderAttributes, 112),
        PIN(FolderScanStep, LetWindowEventsRun, 114),
        PIN(FolderScanStep, SkipHiddenSystemFolder, 116),
        PIN(FolderScanStep, ScanDeeperLevels, 150),
        PIN(FolderScanStep, CheckFoundFolder, 154),
        PIN(FolderScanStep, LetWindowEventsRunAgain, 156),
        PIN(FolderScanStep, CheckNotHiddenSystem, 158),
        PIN(FolderScanStep, AddFoundFolder, 160),
    };
    // The message names the procedure and step as Procedure::Name, so a failure shows which
    // enumerator moved.
    for (const PinnedStep& step : steps) {
        EXPECT_EQ(step.value, step.number) << step.procedure << "::" << step.name;
    }
}

#undef PIN

}  // namespace
