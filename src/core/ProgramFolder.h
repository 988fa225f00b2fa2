// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The folder that holds the program's own files (Samples, the pointer images, a shipped
// pdf2djvu/pdf2djvu, the optional skin x/o.cjs) for an executable in `executableFolder`:
// - the executable's folder itself when any of those files is there (a build tree, an
//   unpacked folder);
// - otherwise "../share/tessarine-studio" seen from it when that folder exists (an
//   installed copy, under any prefix);
// - otherwise the executable's folder, so that messages name where the files were looked
//   for.
// Native separators, without a trailing separator.
QString programFolderFor(const QString& executableFolder);

// The same for the running executable; needs a QCoreApplication.
QString runningProgramFolder();
