// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/batch/Shard.h"

#include <QString>
#include <QStringList>

// The program's command line. Without --convert (nor --help or --version) the window opens
// and adds the given paths to its list ("Open With" from a file manager):
//
//     tessarine-studio [PATH...]
//
// with it, the files are converted without any window:
//
//     tessarine-studio --convert (--output-dir DIR | --beside-source) [--extension EXT]
//                      [--jobs N] [--threads N] [--shard K/N] [--skip-existing]
//                      [--report FILE] [--timeout SECONDS]
//                      [--converter-option OPTION]... PATH...

// Exit statuses of the command-line mode.
namespace ExitStatus {
constexpr int Converted = 0;      // every file was converted (or skipped as up to date)
constexpr int SomeFailed = 1;     // a file failed or was left out; each is named with its reason
constexpr int Usage = 2;          // a usage error, or nothing could be started
constexpr int Interrupted = 128;  // plus the signal number (130 for Ctrl-C, 129 for SIGHUP)
}  // namespace ExitStatus

// The options of a conversion from the command line.
struct ConvertRequest {
    QStringList paths;     // files taken as they are, folders scanned
    QString outputFolder;  // empty with besideSource
    bool besideSource = false;
    QString extension = QStringLiteral("pdf");
    int jobs = 1;
    int threads = 0;            // per converter; 0 = shared out by threadsForConverter()
    Shard shard;                // the part of the files that this run converts
    bool skipExisting = false;  // leave files whose result is complete and newer alone
    QString reportFile;         // one JSON line per ended file; "-" for standard output
    int timeoutSeconds = 0;     // a converter running longer is stopped; 0 for no limit
    // Passed to the converter for every file before "-o", in this order; what needs no
    // converter to refuse is refused by parseCommandLine(), the rest against the converter's
    // help before anything is converted (see ConverterOptions.h).
    QStringList converterOptions;
    QString programFolder;  // where the shipped converter is looked for
};

// The command line read, or why it cannot be used.
struct ParsedCommandLine {
    enum class Action { Window, Convert, Help, Version, Error } action = Action::Window;
    ConvertRequest request;
    QString error;     // for Error
    QString helpText;  // for Help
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

// The usage error for a converter option that is refused: "--converter-option=--dpii: the
// converter does not know --dpii".
QString converterOptionError(const QString& option, const QString& reason);

// Reads the arguments (argv[0] first). defaultJobs and defaultProgramFolder fill what the
// command line leaves open.
ParsedCommandLine parseCommandLine(const QStringList& arguments, int defaultJobs,
                                   const QString& defaultProgramFolder);

// The command-line mode: creates its own QCoreApplication (never a widget), converts, and
// returns the exit status.
int runCommandLine(int argc, char** argv);
