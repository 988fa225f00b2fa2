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
// <host> is a tag of the whole machine: 16 hexadecimal digits of a hash of the full host
// name and the machine id (/etc/machine-id), so that machines whose names differ anywhere,
// also only at the end (container replicas such as worker-5d8f7c9b4-x2x7k and
// worker-5d8f7c9b4-q9z8m), get different tags, while the names keep a fixed length.
// A name of that form whose host is this machine and whose process no longer runs is stale,
// and the next run that works in the same place removes it, when it is this user's own.
//
// Who else can write in these places, and what happens:
// - Other users (a shared TMPDIR, a group-writable output folder): their folders and parts
//   are never removed, whatever their names say: the owner is checked on the opened parent
//   folder (platform/TreeRemoval.h), and only this user's own entries count as stale.
// - Other machines (an output folder shared over the network): their host tags differ, so
//   their process ids are never judged here, and their parts stay.
// - Other runs of the program on this machine: a part or folder whose process still runs
//   is left alone; a process id that was used again since makes a stale entry look alive,
//   which only delays its removal.
// - The user by mistake: a file of the user's that happens to carry such a name in such a
//   place is taken for a leftover; other names (sources, outputs, "a.djvu") are never
//   looked at.
// - A symbolic link, FIFO, socket or device of such a name, or inside such a folder: left
//   alone, never followed; nothing outside the named entry is touched.
// - A sub-folder on another file system (a mount point): left alone with all below it.
// - An entry replaced between the check and the removal (a sub-folder swapped for a link):
//   entries are checked and removed relative to the opened folder without following links,
//   and a folder is entered only when it is still the one checked; see TreeRemoval.h.
// - A source or an output of the run: they never carry these names, so they are not
//   looked at; the converter writes into the part, never into the output itself.

// A fresh name for an unfinished output of this process: hidden, ASCII only (so that the
// converter never has to cope with the encoding of the output's own name), marked as
// unfinished.
QString scratchFileName();

// The QTemporaryDir template for a converter's temporary folder.
QString scratchFolderTemplate();

// The owner's process id of a name of one of the two forms above, and its host tag; 0 for
// any other name.
qint64 scratchOwner(const QString& name, QString* host = nullptr);

// The host tag of a machine with this host name and machine id (this machine's is written
// into the names above).
QString scratchHostTag(const QString& hostName, const QByteArray& machineId);

// Removes this user's stale unfinished outputs in `folder`, once per folder in the life of
// this process. Returns how many were removed.
int removeStaleScratchFiles(const QString& folder);

// Removes this user's stale temporary folders in the system's temp folder, once in the life
// of this process. Returns how many were removed completely.
int removeStaleScratchFolders();

// Forgets which folders were cleaned, so that they are looked at again (for tests).
void forgetCleanedFolders();
