// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/OutputOptions.h"

#include "core/paths/PathHelpers.h"
#include "core/report/ErrorReport.h"
#include "core/report/ReportLocations.h"
#include "core/report/ReportSteps.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "gui/shared/DialogReporter.h"
#include "gui/shared/Dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// The handlers run for any checked change, including the program's own setChecked in setOption.
OutputOptions::OutputOptions(const Controls& controls, SettingsStore& settings, Dialogs& dialogs,
                             QWidget* window)
    : QObject(window), c_(controls), settings_(settings), dialogs_(dialogs), window_(window) {
    // An option that becomes checked, by the mouse, the keyboard, an assistive tool's
    // Toggle action or the program, stores both options; one that is cleared stores nothing.
    for (QRadioButton* option : {c_.saveToFolder, c_.saveBesideSource}) {
        connect(option, &QRadioButton::toggled, this, [this](bool checked) {
            if (checked) {
                storeOptions();
            }
        });
    }
    // Each edit to the folder text is written to the settings straight away, with no check of the
    // path.
    connect(c_.folderEdit, &QLineEdit::textChanged, this, &OutputOptions::storeOutputFolder);
    connect(c_.chooseFolderButton, &QPushButton::clicked, this, &OutputOptions::chooseOutputFolder);
}

// Any value other than ToFolder maps to the BesideSource button.
QRadioButton* OutputOptions::button(SaveOption option) const {
    return option == SaveOption::ToFolder ? c_.saveToFolder : c_.saveBesideSource;
}

bool OutputOptions::isChosen(SaveOption option) const {
    return button(option)->isChecked();
}

// Both values are written on every store, so the settings always match both buttons. The folder
// frame is enabled only while ToFolder is checked.
void OutputOptions::storeOptions() {
    settings_.write(SettingsKey::SaveToFolder,
                    SettingsStore::fromBoolean(c_.saveToFolder->isChecked()));
    settings_.write(SettingsKey::SaveBesideSource,
                    SettingsStore::fromBoolean(c_.saveBesideSource->isChecked()));
    c_.folderFrame->setEnabled(c_.saveToFolder->isChecked());
}

void OutputOptions::storeOutputFolder() {
    settings_.write(SettingsKey::OutputFolder, c_.folderEdit->text());
}

// Checking a button that is already checked emits no toggled signal, so the options are stored
// directly. An unchecked button is checked, and the toggled handler then stores them.
void OutputOptions::setOption(SaveOption option, bool value) {
    QRadioButton* radio = button(option);
    if (value) {
        if (radio->isChecked()) {
            storeOptions();  // already checked: no toggle to store it
        } else {
            radio->setChecked(true);
        }
        return;
    }
    // A checked button of an exclusive group refuses to be cleared on its own.
    radio->setAutoExclusive(false);
    radio->setChecked(false);
    radio->setAutoExclusive(true);
}

void OutputOptions::chooseOutputFolder() {
    DialogReporter reporter(dialogs_, window_);
    ReportingProcedure proc(reporter, reportLocation(ReportSite::ChooseOutputFolder));
    QString result;
    // The dialog starts at the last folder chosen here, and at an empty start when none is stored.
    proc.step(ChooseOutputFolderStep::BrowseForFolder, [&] {
        const QString start = settings_.read(SettingsKey::LastOutputFolder, QString());
        result = dialogs_.browseForFolder(window_, QStringLiteral("Please select folder:"), start);
    });
    // An empty result means the dialog was cancelled. The procedure then ends with the settings
    // and folder box unchanged.
    if (proc.endIf(ChooseOutputFolderStep::EndIfCancelled, [&] { return result.isEmpty(); })) {
        return;
    }
    bool endsWithSeparator = false;
    proc.step(ChooseOutputFolderStep::StoreChosenFolder, [&] {
        settings_.write(SettingsKey::LastOutputFolder, result);
        endsWithSeparator = result.endsWith(pathSeparator());
    });
    // A separator is added when the path does not already end with one. With "/", "/home/u/out"
    // becomes "/home/u/out/". setText then stores the folder through storeOutputFolder.
    if (!endsWithSeparator) {
        proc.step(ChooseOutputFolderStep::SetFolderWithSeparator,
                  [&] { c_.folderEdit->setText(result + pathSeparator()); });
    } else {
        proc.step(ChooseOutputFolderStep::SetFolderAsChosen,
                  [&] { c_.folderEdit->setText(result); });
    }
}
