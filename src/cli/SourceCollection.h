// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/batch/BatchPlan.h"

#include <QList>
#include <QString>
#include <QStringList>

class ConsoleReporter;
class LeftOutEntries;

// The source files that command-line paths stand for, path by path: a file as it is named
// (its relative path is its name), a folder by the folder-tree scan of "Add All PDF File(s)
// In Folder" with the pattern "*." + extension, its files put in scan order by their paths
// below the folder (see comesFirstInScan), so that the order does not depend on how the
// file system lists a folder. Outputs are left empty. Failures of the scan are printed by
// `reporter` as "folder: reason" lines. Every folder or file the scan had to leave out is
// printed on the error output as it is met ("left out folder /a/b: Permission denied")
// and added to `leftOut`.
//
// The paths are only read here: the scan lists folders and looks at entries, and what it
// finds may change before the run converts it (another user of a shared folder, another
// machine of a sharded batch); each file is opened again, and checked, when its converter
// starts.
QList<BatchFile> collectSources(const QStringList& paths, const QString& extension,
                                ConsoleReporter& reporter, LeftOutEntries* leftOut = nullptr);
