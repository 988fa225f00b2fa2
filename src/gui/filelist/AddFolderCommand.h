// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/scan/FolderScan.h"
#include "gui/shared/WindowState.h"

#include <QString>

#include <functional>

class Dialogs;
class SettingsStore;
class QWidget;

// What "Add All PDF File(s) In Folder" needs from the main window.
struct AddFolderUi {
    Dialogs& dialogs;
    SettingsStore& settings;
    QWidget* parent;
    QString applicationTitle;
    std::function<void(WindowState)> setState;  // the window's busy state; may be empty
    ScanContext scan;
    QString rememberedFolder;  // the folder last chosen here, kept for the whole run
};

// The click on "Add All PDF File(s) In Folder": asks for an extension and a folder,
// remembers both, and adds the matching files of the folder tree while the window is busy.
void addFolderFromDialogs(AddFolderUi& ui);
