// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A folder's entries as the system lists them, read from a folder that is open already, and
// the names of one kind among them. Unix only.

#include "platform/Outcome.h"

#include <QStringList>

#include <vector>

// Every entry of the folder open as `fd`, from the descriptor's position to the end: the
// system's listing records (struct dirent64) one after the other, in the order it lists them.
// The folder is only read; nothing is looked up.
Outcome<std::vector<char>> readFolderEntries(int fd);

// The names of one kind among `entries` (as readFolderEntries gives them), in their order.
struct NamesOfKind {
    QStringList names;
    // Per name, when asked for: whether it came as a regular file (not a link) under a text
    // that leads back to it (see decodeListedName).
    std::vector<bool> regular;
    // Whether some entry (of either kind) was a symbolic link or of a type the listing did
    // not tell, and was looked up in the folder to know its kind.
    bool lookedUp = false;
};

// Folders are the entries that are folders, or links to one; files are all others. "." and
// ".." are left out. A link or an entry of unknown type is looked up (following links) in
// the folder open as `fd`, which may be -1 only when `entries` holds none.
NamesOfKind namesOfKind(const std::vector<char>& entries, int fd, bool folders, bool noteRegular);

// The text of a listed name; `exact` tells whether the text leads back to the entry (bytes
// that are no valid text in the system's encoding come out changed, and the changed name
// names nothing).
QString decodeListedName(const char* name, bool* exact);
