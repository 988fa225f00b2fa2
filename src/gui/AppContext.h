// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class Dialogs;
class DesktopServices;
class SettingsStore;
class FileSystem;

// Everything the window needs from outside, injected once so that tests can run the real
// window against a temporary program folder, a temporary store and scripted dialogs.
struct AppContext {
    // The folder that holds the program (converter, Samples, cursors, skin), without a
    // trailing separator.
    QString programFolder;
    SettingsStore* settings = nullptr;
    Dialogs* dialogs = nullptr;
    DesktopServices* desktop = nullptr;
    FileSystem* fileSystem = nullptr;
    // A whole number from 1 to 100 for the home-page chance.
    std::function<int()> drawChance;
    // Called when the window has been closed (after a run in progress was stopped); may be
    // empty. The program then ends as the last window closes.
    std::function<void()> endProgram;

    // A file of the program's folder, given with '/' separators ("pdf2djvu/pdf2djvu").
    QString programFile(const QString& relative) const;
};

// The production values: the program folder found from the executable (core/ProgramFolder),
// the user's store, Qt's dialogs.
AppContext productionContext();
