// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/filelist/AddFolderCommand.h"

#include "core/report/ErrorReport.h"
#include "core/report/ReportLocations.h"
#include "core/report/ReportSteps.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "gui/shared/DialogReporter.h"
#include "gui/shared/Dialogs.h"

namespace {

// QtDialogs::inputBox turns each "\r" into a line break, so the two make a blank line between the
// question and its hint.
const QString kPrompt = QStringLiteral("Enter file extension to load:") + QStringLiteral("\r\r") +
                        QStringLiteral(
                            "(* for all files, txt for all txt files, doc for all "
                            "doc files, etc.)");
const QString& kExtensionKey = SettingsKey::ScanExtension;
const QString& kLastFolderKey = SettingsKey::LastScanFolder;

}  // namespace

void addFolderFromDialogs(AddFolderUi& ui) {
    DialogReporter reporter(ui.dialogs, ui.parent);
    ReportingProcedure proc(reporter, reportLocation(ReportSite::AddFolder));
    // The window's callback may be empty, and this guard lets the busy and idle steps run without
    // one.
    const auto setState = [&](WindowState state) {
        if (ui.setState) {
            ui.setState(state);
        }
    };

    QString answer;
    // The field is preset to the last stored extension, or "pdf" when none is stored. An empty
    // answer (Cancel, or a cleared field) is not stored, so the earlier extension stays for next
    // time.
    proc.step(AddFolderStep::AskExtension, [&] {
        answer = ui.dialogs.inputBox(ui.parent, kPrompt, ui.applicationTitle,
                                     ui.settings.read(kExtensionKey, QStringLiteral("pdf")));
        if (!answer.isEmpty()) {
            ui.settings.write(kExtensionKey, answer);
        }
    });
    if (proc.endIf(AddFolderStep::EndIfNoExtension, [&] { return answer.isEmpty(); })) {
        return;
    }

    QString chosen;
    proc.step(AddFolderStep::ChooseFolder, [&] {
        // Read from the settings each time, so the chooser opens at the folder stored by the last
        // use, or with no start folder when none is stored.
        ui.rememberedFolder = ui.settings.read(kLastFolderKey, QString());
        chosen = ui.dialogs.browseForFolder(ui.parent, QStringLiteral("Please select folder:"),
                                            ui.rememberedFolder);
    });
    if (proc.endIf(AddFolderStep::EndIfNoFolder, [&] { return chosen.isEmpty(); })) {
        return;
    }
    // The folder is stored before the scan begins, so the next use opens there even if the scan is
    // then reported as failed.
    proc.step(AddFolderStep::RememberFolder, [&] { ui.rememberedFolder = chosen; });
    proc.step(AddFolderStep::StoreRememberedFolder,
              [&] { ui.settings.write(kLastFolderKey, ui.rememberedFolder); });

    proc.step(AddFolderStep::ShowHourglass, [&] { setState(WindowState::Busy); });
    // The pattern is "*." followed by the answer: "txt" gives "*.txt", and "*" gives "*.*".
    addFolderTreeFiles(chosen, QStringLiteral("*.") + answer, ui.scan, proc);
    proc.step(AddFolderStep::RestorePointer, [&] { setState(WindowState::Idle); });
}
