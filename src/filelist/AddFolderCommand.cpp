/*
 * Adds the files of one folder tree to the list. It asks for a file extension, remembered in the
 * settings with pdf as the first default, then for a folder, starting at the one last chosen, and
 * remembers that choice. It then hands the folder and a pattern made from the extension to
 * AddFolderTreeFiles, with the busy pointer shown around the scan. Each step runs through the
 * ReportingProcedure under its own number, and an empty answer at either prompt ends the command.
 */
#include "filelist/AddFolderCommand.h"

#include "app/ErrorReport.h"
#include "app/SettingsStore.h"
#include "platform/Dialogs.h"

namespace {

const QString kLocation = QStringLiteral("in Velquist2021/08/31.Form1.PushButton4_Click ");
const QString kPrompt = QStringLiteral("Enter file extension to load:") + QStringLiteral("\r\r") +
                        QStringLiteral(
                            "(* for all files, txt for all txt files, doc for all "
                            "doc files, etc.)");
const QString kExtensionKey = QStringLiteral("Extension");
const QString kLastFolderKey = QStringLiteral("LastFolder");

constexpr int kBusyPointer = 11;
constexpr int kDefaultPointer = 0;

}  // namespace

void PushButton4_Click(AddFolderUi& ui) {
    ReportingProcedure proc(ui.dialogs, ui.parent, kLocation);
    // Pointer changes are skipped when the window gave no setter.
    const auto setPointer = [&](int pointer) {
        if (ui.setPointer) {
            ui.setPointer(pointer);
        }
    };

    QString answer;
    proc.step(100, [&] {
        answer = ui.dialogs.inputBox(ui.parent, kPrompt, ui.applicationTitle,
                                     ui.settings.read(kExtensionKey, QStringLiteral("pdf")));
        // An empty answer is not stored, so the extension remembered before it stays.
        if (!answer.isEmpty()) {
            ui.settings.write(kExtensionKey, answer);
        }
    });
    if (proc.endIf(102, [&] { return answer.isEmpty(); })) {
        return;
    }

    QString chosen;
    proc.step(104, [&] {
        ui.rememberedFolder = ui.settings.read(kLastFolderKey, QString());
        chosen = ui.dialogs.browseForFolder(ui.parent, QStringLiteral("Please select folder:"),
                                            ui.rememberedFolder);
    });
    if (proc.endIf(106, [&] { return chosen.isEmpty(); })) {
        return;
    }
    proc.step(333, [&] { ui.rememberedFolder = chosen; });
    proc.step(334, [&] { ui.settings.write(kLastFolderKey, ui.rememberedFolder); });

    proc.step(112, [&] { setPointer(kBusyPointer); });
    // The extension becomes a name pattern: txt gives *.txt, and * gives *.*.
    AddFolderTreeFiles(chosen, QStringLiteral("*.") + answer, ui.scan, proc);
    proc.step(136, [&] { setPointer(kDefaultPointer); });
}
