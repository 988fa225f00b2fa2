// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/filelist/AddFilesCommand.h"

#include "core/paths/PathHelpers.h"
#include "core/report/ErrorReport.h"
#include "core/report/ReportLocations.h"
#include "core/report/ReportSteps.h"
#include "gui/DialogReporter.h"
#include "gui/Dialogs.h"
#include "gui/filelist/FileListModel.h"

#include <QStringList>

void addFilesFromDialog(Dialogs& dialogs, QWidget* window, const QString& applicationTitle,
                        FileListModel& list) {
    DialogReporter reporter(dialogs, window);
    ReportingProcedure proc(reporter, reportLocation(ReportSite::AddFiles));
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
    QString fileName;
    proc.step(AddFilesStep::ShowFileDialog,
              [&] { fileName = dialogs.openFiles(window, title, filter); });
    if (proc.stopped() ||
        proc.endIf(AddFilesStep::EndIfNothingChosen, [&] { return fileName.isEmpty(); })) {
        return;
    }
    QStringList parts;
    proc.step(AddFilesStep::SplitDialogResult, [&] { parts = fileName.split(QChar(u'\0')); });
    if (parts.size() <= 1) {
        QString path;
        proc.step(AddFilesStep::TakeSingleFile, [&] { path = parts.value(0); });
        proc.step(AddFilesStep::AddSingleFile, [&] { list.addRow(path); });
        return;
    }
    const QChar sep = pathSeparator();
    for (int i = 1; i < parts.size(); ++i) {
        QString path;
        proc.step(AddFilesStep::JoinFolderAndName, [&] { path = parts[0] + sep + parts[i]; });
        proc.step(AddFilesStep::CollapseDoubledSeparators,
                  [&] { path = collapseDoubledSeparators(path); });
        proc.step(AddFilesStep::AddChosenFile, [&] { list.addRow(path); });
    }
}
