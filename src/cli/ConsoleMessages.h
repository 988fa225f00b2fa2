// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The command line's messages, all in one form on the error output:
//
//     tessarine-studio: The output folder /x is not a folder.
//     Try 'tessarine-studio --help' for more information.
//
// The second line follows a usage error only. Names in the text must already be passed
// through shownName() (TerminalText.h); the text is written as it is.

// The program's name as the messages begin with it: the executable's file name, or
// "tessarine-studio" before an application object exists.
QString programName();

// "program: text" on the error output.
void printMessage(const QString& text);

// "program: text" and the hint to --help on the error output; returns the exit status of a
// usage error (2).
int printUsageError(const QString& text);

// A line without the program's name (progress, the summary), also on the error output.
void printLine(const QString& text);
