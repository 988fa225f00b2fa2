// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/settings/SettingsStore.h"
#include "gui/AppContext.h"
#include "gui/MainWindow.h"
#include "gui/OutputOptions.h"
#include "support/ScriptedDialogs.h"

#include <QTemporaryDir>

#include <memory>
#include <ostream>

// How the window's codes read in test failures.
inline void PrintTo(Pointer pointer, std::ostream* out) {
    *out << "Pointer " << static_cast<int>(pointer);
}
inline void PrintTo(WindowState state, std::ostream* out) {
    *out << (state == WindowState::Busy ? "Busy" : "Idle");
}

class ConversionRun;
class FileListModel;
class FileListView;
class ProgressBar;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The real main window over a temporary program folder, a temporary settings file,
// scripted dialogs and a recording desktop. Nothing of the user's own setup is touched.
class WindowFixture {
public:
    WindowFixture();

    // Creates the window (not yet loaded); call again to simulate the next start.
    MainWindow& create();
    // Creates the window and runs the start-up sequence.
    MainWindow& start();
    // Clicks "Start Converting" and waits (handling events) until the run has ended,
    // however it ends; false when it is still going after a minute.
    bool convert();

    QString programFolder() const { return programDir.path(); }
    QString settingsFile() const { return settingsDir.path() + "/settings.ini"; }
    // A second, independent view of the store, as the next start would see it.
    QString stored(const QString& key) const;
    void store(const QString& key, const QString& value);
    // Writes a file (creating folders) under `root`; returns its path.
    static QString writeFile(const QString& root, const QString& relative,
                             const QByteArray& content = "x");

    QTemporaryDir programDir;
    QTemporaryDir settingsDir;
    QTemporaryDir workDir;
    std::unique_ptr<SettingsStore> settings;
    ScriptedDialogs dialogs;
    RecordingDesktop desktop;
    int chance = 50;
    int endProgramCalls = 0;
    std::unique_ptr<MainWindow> window;
};

// The window's parts, found by their object names as the window gives them. A part that is
// not there fails the test (std::runtime_error).
FileListModel& fileList(MainWindow& w);
FileListView& fileListView(MainWindow& w);
ProgressBar& progressBar(MainWindow& w);
// "addFilesButton", "addFolderButton", "startButton", "clearListButton",
// "loadSamplesButton", "chooseFolderButton".
QPushButton& button(MainWindow& w, const char* name);
QLineEdit& outputFolderEdit(MainWindow& w);
QWidget& outputFolderFrame(MainWindow& w);
QRadioButton& saveOption(MainWindow& w, SaveOption option);
OutputOptions& outputOptions(MainWindow& w);
ConversionRun& conversionRun(MainWindow& w);

// A double-click on the list's empty space below its rows.
void doubleClickList(MainWindow& w);
// The Delete key on the list.
void pressDeleteOnList(MainWindow& w);
