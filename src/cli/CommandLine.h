// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/ConvertRequest.h"
#include "cli/ExitStatus.h"

#include <QString>
#include <QStringList>

// The program's command line, read. Without --convert (nor --help or --version) the window
// opens and adds the given paths to its list ("Open With" from a file manager):
//
//     tessarine-studio [PATH...]
//
// with it, the files are converted without any window:
//
//     tessarine-studio --convert (--output-dir DIR | --beside-source) [--extension EXT]
//                      [--jobs N] [--threads N] [--shard K/N] [--skip-existing]
//                      [--report FILE] [--timeout SECONDS] [--quiet]
//                      [--converter-option OPTION]... PATH...
//
// The options are those of the table in CommandLineOptions.h; the help text is HelpText.h's,
// the run ConsoleRun.h's, and CommandLineMain.h joins them.

// The command line read, or why it cannot be used.
struct ParsedCommandLine {
    enum class Action { Window, Convert, Help, Version, Error } action = Action::Window;
    ConvertRequest request;
    QString error;     // for Error
    QString helpText;  // for Help
    QString note;      // for the error output before acting: an old spelling ("-v")
};

// True when the arguments (argv[1] on) ask for the command-line mode, which must run
// without a window system; decided before any application object exists.
bool wantsCommandLineMode(const QStringList& arguments);

// True when the option (such as "--quit-after-show") is among the arguments, before a "--".
bool hasOption(const QStringList& arguments, const QString& option);

// The window's command line: the files and folders to add to the list, in the order given.
struct WindowCommandLine {
    QStringList paths;
    bool quitAfterShow = false;  // end once the window has been painted (start-up timing)
    QString error;               // a usage error; the window does not open then
};

// Reads the window's arguments (argv[0] first, Qt's own options already taken out by the
// application object). The options of --convert are refused here.
WindowCommandLine parseWindowCommandLine(const QStringList& arguments);

// Prints the usage error with the hint to --help on stderr; returns ExitStatus::Usage.
// Needs an application object (for the program's name).
int usageError(const QString& error);

// Reads the arguments (argv[0] first). defaultJobs and defaultProgramFolder fill what the
// command line leaves open.
ParsedCommandLine parseCommandLine(const QStringList& arguments, int defaultJobs,
                                   const QString& defaultProgramFolder);
