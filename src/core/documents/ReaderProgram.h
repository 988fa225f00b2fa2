// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the document reader lies (the program that reads documents for this one, see
// DocumentService.h): at a fixed place relative to the running executable, so that any
// prefix works without a rebuild and a moved tree takes its own reader along.
//
// Who else can write here: the reader is looked for in the executable's own folder and in
// ../libexec/tessarine-studio beside it, folders of whoever installed the program (root for
// a package); anyone who can replace the reader there can replace the program itself. Only
// a regular file is taken (a link to one is followed, as the program's own link would be);
// a folder, FIFO or device of that name is not. A reader replaced between this look and
// its start is started as it is then, as the program itself would be.

// The reader's file name: "tessarine-studio-reader" (".exe" added on Windows).
QString readerProgramName();

// The reader for an executable in `executableFolder`:
// - beside the executable (a build tree, an unpacked folder, Windows);
// - otherwise in "../libexec/tessarine-studio" seen from it (an installed copy, under any
//   prefix);
// - otherwise the path beside the executable, so that the failure to start it names where it
//   was looked for.
// Cleaned, with '/' separators.
QString readerProgramFor(const QString& executableFolder);

// The reader of the running program (needs a QCoreApplication), unless one was named with
// useReaderProgram.
QString runningReaderProgram();

// Makes runningReaderProgram answer `program` from now on (empty: look again): for programs
// that do not lie where the reader is found (the test programs and the benchmarks). Call it
// before any reading child is made.
void useReaderProgram(const QString& program);
