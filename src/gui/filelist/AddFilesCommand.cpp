// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/filelist/AddFilesCommand.h"

#include "core/paths/PathHelpers.h"
#include "core/report/ErrorReport.h"
#include "core/report/ReportLocations.h"
#include "core/report/ReportSteps.h"
#include "gui/filelist/FileListModel.h"
#include "gui/shared/DialogReporter.h"
#include "gui/shared/Dialogs.h"

#include <QStringList>

namespace {

using Step = AddFilesStep;

}  // namespace

void addFilesFromDialog(Dialogs& dialogs, QWidget* window, const QString& applicationTitle,
                        FileListModel& list) {
    // Failures of these steps are reported through the dialogs, over the window.
    DialogReporter reporter(dialogs, window);
    ReportingProcedure proc(reporter, reportLocation(ReportSite::AddFiles));
    // Only the too-many-files failure gets this message box; returning false leaves every other
    // failure to the procedure's own handling.
    proc.setSpecialHandler([&](const RuntimeError& error) {
        if (error.number != ErrorNumber::FileNameBufferTooSmall) {
            return false;
        }
        dialogs.messageBox(window,
                           QStringLiteral("You've selected too many files to add.\r\rPlease try "
                                          "adding via the \"Add All\" button."),
                           applicationTitle, MessageButtons::Ok, MessageIcon::None);
        return true;
    });

    // The dialog is set up afresh for every showing.
    const QString title = QStringLiteral("Add File(s) - Hold Ctrl to select multiple files");
    const QString filter = QStringLiteral("PDF (*.pdf)");
    QStringList chosen;
    // chosen stays empty when the dialog is cancelled, and it is not filled when this step fails.
    proc.step(Step::ShowFileDialog, [&] { chosen = dialogs.openFiles(window, title, filter); });
    // Ends after a failed dialog step, or, as a reported step of its own, when nothing was chosen.
    if (proc.stopped() || proc.endIf(Step::EndIfNothingChosen, [&] { return chosen.isEmpty(); })) {
        return;
    }
    // One file is added exactly as the dialog gave it; several with doubled separators
    // collapsed.
    if (chosen.size() == 1) {
        // A single file skips the separator collapsing that the loop below applies.
        QString path;
        proc.step(Step::TakeSingleFile, [&] { path = chosen.front(); });
        proc.step(Step::AddSingleFile, [&] { list.addRow(path); });
        return;
    }
    // std::as_const keeps the range loop from detaching the list's shared data.
    for (const QString& chosenPath : std::as_const(chosen)) {
        QString path;
        // Each path goes through its own take, collapse and add steps, so a failure is reported
        // against the step and file where it happened.
        proc.step(Step::TakeChosenFile, [&] { path = chosenPath; });
        proc.step(Step::CollapseDoubledSeparators, [&] { path = collapseDoubledSeparators(path); });
        proc.step(Step::AddChosenFile, [&] { list.addRow(path); });
    }
}
