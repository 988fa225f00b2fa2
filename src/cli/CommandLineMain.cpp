// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLineMain.h"

#include "cli/CommandLine.h"
#include "cli/ConsoleMessages.h"
#include "cli/ConsoleRun.h"
#include "core/AppInfo.h"
#include "core/ProgramFolder.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

// The application object comes first: the arguments are read from it, and a usage error needs it
// for the program's name.
int runCommandLine(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    setApplicationIdentity();

    // The default number of jobs is the processor's ideal thread count.
    const ParsedCommandLine parsed = parseCommandLine(
        QCoreApplication::arguments(), QThread::idealThreadCount(), runningProgramFolder());
    // The note of an old spelling is printed before the help, the version or the run.
    if (!parsed.note.isEmpty()) {
        printMessage(parsed.note);
    }
    switch (parsed.action) {
        case ParsedCommandLine::Action::Help:
            std::fputs(parsed.helpText.toLocal8Bit().constData(), stdout);
            // Help and version end with the status of a successful conversion.
            return ExitStatus::Converted;
        case ParsedCommandLine::Action::Version:
            std::printf("tessarine-studio %s\n",
                        qPrintable(QCoreApplication::applicationVersion()));
            return ExitStatus::Converted;
        case ParsedCommandLine::Action::Convert:
            return runConversion(parsed.request);
        case ParsedCommandLine::Action::Error:
        // Any action other than help, version or convert ends as a usage error with parsed.error.
        case ParsedCommandLine::Action::Window:
            break;
    }
    return usageError(parsed.error);
}
