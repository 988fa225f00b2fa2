/*
 * Keeps a record of the program's sample files in the settings and loads it back into the file
 * list. StoreSampleList lists the Samples folder, joins the full paths with '|', scrambles the
 * text and writes it under "Snapshot"; recordedPaths reverses this using the same kSampleKey and
 * the record's yield, so both directions must agree. At start-up, RecordSamplesAtStartup runs a
 * check-then-store pair under each of two line numbers of the form-load report. The button click
 * runs LoadSampleList under its own ReportingProcedure: it adds every recorded path that still
 * exists and is not yet listed, then offers to open the folder.
 */
#include "samples/SampleFiles.h"

#include "app/ErrorReport.h"
#include "app/SettingsStore.h"
#include "convert/PathHelpers.h"
#include "filelist/FileListModel.h"
#include "filelist/FileTests.h"
#include "platform/Dialogs.h"
#include "platform/FileSystem.h"
#include "samples/Scramble.h"

namespace {

const QString kSnapshotKey = QStringLiteral("Snapshot");
const QString kLocation = QStringLiteral("in Velquist2021/08/31.Form1.PushButton7_Click ");
const QString kOpenFolderQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

QStringList recordedPaths(const SampleRecord& record) {
    const QString plain =
        UnscrambleText(record.settings.read(kSnapshotKey, QString()), kSampleKey, record.yield);
    // The empty check matters because splitting an empty text would give one empty path rather
    // than none.
    return plain.isEmpty() ? QStringList() : plain.split(u'|');
}

// Answers false as soon as one recorded path still exists.
bool needsRecording(const SampleRecord& record) {
    if (record.settings.read(kSnapshotKey, QString()).isEmpty()) {
        return true;
    }
    for (const QString& path : recordedPaths(record)) {
        if (record.fs.pathExists(path)) {
            return false;
        }
    }
    // Every recorded file is gone (the program was moved, say): take the folder again, but
    // only when there is something to record.
    return !ListFolderFiles(SamplesFolder(record.programFolder), QStringLiteral("*.*"), record.fs)
                .isEmpty();
}

}  // namespace

QString SamplesFolder(const QString& programFolder) {
    return programFolder + pathSeparator() + QStringLiteral("Samples");
}

void StoreSampleList(const SampleRecord& record) {
    const QString folder = SamplesFolder(record.programFolder);
    const QStringList names = ListFolderFiles(folder, QStringLiteral("*.*"), record.fs);
    QString plain;
    for (const QString& name : names) {
        // Each name gets a trailing '|' that chop(1) removes once at the end. For example, files a
        // and b in /p/Samples give "/p/Samples/a|/p/Samples/b". With no files the text stays empty
        // and chop leaves it empty.
        plain += folder + pathSeparator() + name + u'|';
    }
    plain.chop(1);
    record.settings.write(kSnapshotKey, ScrambleText(plain, kSampleKey, record.yield));
}

void RecordSamplesAtStartup(const SampleRecord& record, ReportingProcedure& formLoad) {
    // Under each line number, the check is reported through formLoad, and only a true answer leads
    // to the store step under that same number.
    for (int line : {108, 128}) {
        if (formLoad.test(line, [&] { return needsRecording(record); })) {
            formLoad.step(line, [&] { StoreSampleList(record); });
        }
    }
}

bool IsInList(const FileListModel& list, const QString& text) {
    return list.contains(text);
}

void LoadSampleList(const SampleUi& ui, FileListModel& list) {
    for (const QString& path : recordedPaths(ui.record)) {
        // pathExists skips samples that have vanished, and IsInList keeps rows unique. The match
        // is exact, so a path that differs only in letter case is added as another row.
        if (ui.record.fs.pathExists(path) && !IsInList(list, path)) {
            list.AddFileRow(path);
        }
    }
    // The question is asked even when nothing was added.
    const MessageResult answer =
        ui.dialogs.messageBox(ui.parent, kOpenFolderQuestion, ui.applicationTitle,
                              MessageButtons::YesNo, MessageIcon::None, true);
    if (answer == MessageResult::Yes) {
        ui.desktop.openFolder(SamplesFolder(ui.record.programFolder));
    }
}

void PushButton7_Click(const SampleUi& ui, FileListModel& list) {
    // Errors raised inside the step are reported with kLocation and step number 100.
    ReportingProcedure proc(ui.dialogs, ui.parent, kLocation);
    proc.step(100, [&] { LoadSampleList(ui, list); });
}
