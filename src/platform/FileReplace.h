// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Outcome.h"

#include <QString>

// Putting a finished result in place of its output file.

// Gives the file `from` the name `to` (in the same folder). With `replace`, a file of that
// name is replaced in one step. Without it, an existing file is never replaced, also not
// one that appears at the very moment of the move (Linux: renameat2 with
// RENAME_NOREPLACE, or a hard link on file systems without it): the move then fails with
// AlreadyExists and the file of that name is left alone.
Outcome<void> moveFile(const QString& from, const QString& to, bool replace);

// True when the file exists and must not be replaced by this program's user: the user may
// not write to it, or it is marked read-only (on Linux: no write permission for anyone,
// which the program respects also when it runs as root).
bool isWriteProtected(const QString& path);
