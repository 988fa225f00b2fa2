// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The command-line mode: creates its own QCoreApplication (never a widget), reads the
// command line (CommandLine.h), then prints the help or the version, or converts
// (ConsoleRun.h), and returns the exit status (see ExitStatus.h).
int runCommandLine(int argc, char** argv);
