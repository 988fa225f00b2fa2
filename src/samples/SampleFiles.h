#pragma once

#include <QString>

#include <functional>

class DesktopServices;
class Dialogs;
class FileListModel;
class FileSystem;
class QWidget;
class ReportingProcedure;
class SettingsStore;

// Where the record of the sample files lives and what it describes.
struct SampleRecord {
    FileSystem& fs;
    SettingsStore& settings;
    QString programFolder;        // the program's folder, without a trailing separator
    std::function<void()> yield;  // runs once per character while (un)scrambling; may be empty
};

// What "Load Sample/Example Files" needs from the main window.
struct SampleUi {
    SampleRecord record;
    Dialogs& dialogs;
    DesktopServices& desktop;
    QWidget* parent;
    QString applicationTitle;
};

// The program's "Samples" folder.
QString SamplesFolder(const QString& programFolder);

// Lists every file of the Samples folder and stores their full paths, joined with "|" and
// scrambled, under "Snapshot" (the empty text when there are none).
void StoreSampleList(const SampleRecord& record);

// The start-up steps (lines 108 and 128 of `formLoad`): records the samples when
// "Snapshot" is empty, or when none of its paths exists any more while the Samples folder
// has files. A record naming at least one existing file is kept as it is.
void RecordSamplesAtStartup(const SampleRecord& record, ReportingProcedure& formLoad);

// True when any row's text equals `text` exactly (letter case counts).
bool IsInList(const FileListModel& list, const QString& text);

// Adds every recorded sample that exists and is not yet listed, then offers to open the
// Samples folder.
void LoadSampleList(const SampleUi& ui, FileListModel& list);

// The click on "Load Sample/Example Files": LoadSampleList under the error report.
void PushButton7_Click(const SampleUi& ui, FileListModel& list);
