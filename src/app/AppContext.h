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
    // Ends the program at once (closing the window).
    std::function<void()> endProgram;

    // A file of the program's folder, given with '/' separators ("pdf2djvu/pdf2djvu").
    QString programFile(const QString& relative) const;
};

// The production values: the executable's folder, the user's store, Qt's dialogs.
AppContext productionContext();

// Ends the program at once: stops running converters, then exits.
[[noreturn]] void endProgramNow();
