// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/samples/SampleLoader.h"

#include "core/report/ErrorReport.h"
#include "core/report/ReportLocations.h"
#include "core/report/ReportSteps.h"
#include "gui/filelist/FileListModel.h"
#include "gui/shared/DialogReporter.h"
#include "gui/shared/Dialogs.h"
#include "platform/FileSystem.h"

namespace {

const QString kOpenFolderQuestion = QStringLiteral(
    "Would you like this software to open the folder where these sample files are stored (so "
    "that you can view them before working with them)?");

}  // namespace

void addRecordedSamples(const SampleLoadUi& ui, FileListModel& list) {
    // Paths that no longer exist are skipped, and so are paths already listed; contains compares
    // the text exactly.
    for (const QString& path : recordedSamplePaths(ui.record)) {
        if (ui.record.fs.pathExists(path) && !list.contains(path)) {
            list.addRow(path);
        }
    }
    // The question is asked even when nothing was added, with Yes as the default.
    const MessageResult answer =
        ui.dialogs.messageBox(ui.parent, kOpenFolderQuestion, ui.applicationTitle,
                              MessageButtons::YesNo, MessageIcon::None, true);
    if (answer == MessageResult::Yes) {
        ui.desktop.openFolder(samplesFolder(ui.record.programFolder));
    }
}

void loadSamples(const SampleLoadUi& ui, FileListModel& list) {
    DialogReporter reporter(ui.dialogs, ui.parent);
    ReportingProcedure proc(reporter, reportLocation(ReportSite::LoadSamples));
    // The whole addition runs as one step, so a failure inside it is shown in the error dialog.
    proc.step(LoadSamplesStep::AddRecordedSamples, [&] { addRecordedSamples(ui, list); });
}
