// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The files and folders a conversion keeps while it runs, named after the process that owns
// them, so that what a program killed outright (SIGKILL, a power cut) left behind can be
// told from the work of programs that still run:
//
//     <output folder>/.tessarine-<pid>-<host>-<8 letters>.part   the unfinished output
//     <temp folder>/tessarine-run-<pid>-<host>-<6 letters>/      the converter's TMPDIR
//
// <host> is the machine's name in lower-case letters and digits. Anything of that form made
// on this machine whose owner no longer runs is stale, and the next run that works in the
// same place removes it. Names from other machines (a folder shared over the network) are
// never touched.

// A fresh name for an unfinished output of this process: hidden, ASCII only (so that the
// converter never has to cope with the encoding of the output's own name), marked as
// unfinished.
QString scratchFileName();

// The QTemporaryDir template for a converter's temporary folder.
QString scratchFolderTemplate();

// The owner's process id of a name of one of the two forms above, and its host tag; 0 for
// any other name.
qint64 scratchOwner(const QString& name, QString* host = nullptr);

// Removes the stale unfinished outputs in `folder`, once per folder in the life of this
// process. Returns how many were removed.
int removeStaleScratchFiles(const QString& folder);

// Removes the stale temporary folders in the system's temp folder, once in the life of this
// process. Returns how many were removed.
int removeStaleScratchFolders();

// Forgets which folders were cleaned, so that they are looked at again (for tests).
void forgetCleanedFolders();
