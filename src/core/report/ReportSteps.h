// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/report/ErrorReport.h"

// The numbered steps of every reporting procedure, one enum per procedure (the sites of
// ReportLocations.h), each step named by what it does. A step's value is the line number
// that the "Application Error" box shows when the step fails ("... at line 138"). Users
// quote these numbers to support, so a value never changes, also when steps are added,
// removed or reordered around it; a new step takes a number that no step of its procedure
// has had. The numbers come from the program's first release: they mostly rise in steps
// of 2, and where they repeat or run out of order, that is what users have always seen.
//
// ReportingProcedure takes only these enums (see IsReportStep), so no call site can pass
// a bare number.

// "in ...Form1.Form_Load ": the start-up sequence.
enum class StartUpStep {
    ApplySkin = 100,
    CheckHandCursorFile = 102,
    LoadHandCursor = 104,
    OpenHomePageByChance = 106,
    // The sample record's test and its recording share one line; the second try follows
    // at 128, out of the steps-of-2 sequence.
    RecordSamples = 108,
    RecordSamplesAgain = 128,
    SetTitleIconAndApplicationTitle = 130,
    AddListColumn = 132,
    SetColumnWidth = 134,
    RestoreOutputFolder = 136,
    RestoreSaveToFolder = 138,
    RestoreSaveBesideSource = 140,
    CheckSaveToFolder = 142,
    EnableFolderBox = 144,
    DisableFolderBox = 146,
};

// "in ...Form1.PushButton1_Click ": "Add PDF File(s)". Line 116 split the dialog's one text
// into names; the dialog now gives the paths as a list, so that line has no step left.
enum class AddFilesStep {
    ShowFileDialog = 112,
    EndIfNothingChosen = 114,
    TakeSingleFile = 120,
    AddSingleFile = 122,
    TakeChosenFile = 136,
    CollapseDoubledSeparators = 138,
    AddChosenFile = 140,
};

// "in ...Form1.PushButton2_Click ": "Start Converting". The messages that end a run early
// (146, 148) are numbered after the loop, though they come before it.
enum class StartConvertingStep {
    CheckListEmpty = 106,
    // Line 108 holds the test of the output folder, and also the message shown instead when
    // neither save option is chosen.
    CheckOutputFolder = 108,
    SayNoSaveOption = 108,
    CountRows = 110,
    ReadSourceRow = 112,
    SetBarValue = 114,
    SetBarText = 116,
    ShowHourglass = 120,
    OutputPathInFolder = 124,
    OutputPathBesideSource = 128,
    FindConverter = 130,
    BuildCommandLine = 132,
    // Every poll of the waiting converter and the restored bar afterwards.
    WaitForConverter = 134,
    RestorePointer = 138,
    ResetBarValue = 140,
    ResetBarText = 142,
    SayRunResult = 144,
    SayFolderMissing = 146,
    SayNoFilesAdded = 148,
};

// "in ...Form1.PushButton4_Click ": "Add All PDF File(s) In Folder". Remembering the chosen
// folder runs between 106 and 112 under the numbers 333 and 334; the tree's own steps (114
// to 132) are those of FolderTreeStep.
enum class AddFolderStep {
    AskExtension = 100,
    EndIfNoExtension = 102,
    ChooseFolder = 104,
    EndIfNoFolder = 106,
    RememberFolder = 333,
    StoreRememberedFolder = 334,
    ShowHourglass = 112,
    RestorePointer = 136,
};

// The files of a folder tree (addFolderTreeFiles), numbered within the procedure that calls
// it and reported with that procedure's location: "Add All PDF File(s) In Folder", a drop
// (under the folder scan's location) or the command line.
enum class FolderTreeStep {
    StartFolderList = 114,
    CollectSubFolders = 116,
    DropTrailingSeparator = 120,
    ListFiles = 122,
    SkipTildeName = 126,
    JoinPath = 128,
    // One line tests a file and adds it; a folder's rows handed over together count as
    // their adding.
    CheckFile = 132,
    AddFile = 132,
    AddFolderRows = 132,
};

// "in ...Form1.PushButton6_Click ": "Clear List", whose test and work share line 100.
enum class ClearListStep {
    RefuseWhileBusy = 100,
    RemoveAllRows = 100,
};

// "in ...Form1.PushButton7_Click ": "Load Sample/Example Files".
enum class LoadSamplesStep {
    AddRecordedSamples = 100,
};

// "in ...Form1.PushButton9_Click ": the output folder's "..." button.
enum class ChooseOutputFolderStep {
    BrowseForFolder = 100,
    EndIfCancelled = 102,
    StoreChosenFolder = 104,
    SetFolderWithSeparator = 106,
    SetFolderAsChosen = 108,
};

// "in Quillary...AddFolder.GetSubDirectories2016 ": one level of the folder scan. Its
// line 100 created the first release's folder service; here the scan is given its file
// system, so that line has no step left and never shows in a report.
enum class FolderScanStep {
    ClearFoundFolders = 104,
    SkipMissingFolder = 108,
    SkipOverlongPath = 110,
    ReadFolderAttributes = 112,
    LetWindowEventsRun = 114,
    SkipHiddenSystemFolder = 116,
    ScanDeeperLevels = 150,
    CheckFoundFolder = 154,
    LetWindowEventsRunAgain = 156,
    CheckNotHiddenSystem = 158,
    AddFoundFolder = 160,
};

template <>
struct IsReportStep<StartUpStep> : std::true_type {};
template <>
struct IsReportStep<AddFilesStep> : std::true_type {};
template <>
struct IsReportStep<StartConvertingStep> : std::true_type {};
template <>
struct IsReportStep<AddFolderStep> : std::true_type {};
template <>
struct IsReportStep<FolderTreeStep> : std::true_type {};
template <>
struct IsReportStep<ClearListStep> : std::true_type {};
template <>
struct IsReportStep<LoadSamplesStep> : std::true_type {};
template <>
struct IsReportStep<ChooseOutputFolderStep> : std::true_type {};
template <>
struct IsReportStep<FolderScanStep> : std::true_type {};
