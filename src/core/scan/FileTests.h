// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileSystem.h"

#include <QString>
#include <QStringList>

#include <functional>

#ifndef Q_OS_WIN
#include <climits>
#endif

// The longest path the file tests accept is one character shorter than this; a folder or
// sub-folder name this long is not scanned either.
#ifdef Q_OS_WIN
constexpr int kPathLimit = 260;
#else
constexpr int kPathLimit = PATH_MAX;
#endif

// True when the path names an existing entry that is not a folder and whose attributes can
// be read; on Linux only a regular file (or a link to one). Over-long paths give false, and
// on Windows so do paths with a wildcard character ("*" or "?"), which on Linux are
// characters of the name like any other.
bool fileExists(const QString& path, FileSystem& fs = FileSystem::native());

// The failure number that the program reports for a failed file-system request, the one
// its reports have always shown: 70 (permission denied), 76 (path not found), 57 (device
// I/O error), or 75 (path/file access error) for any other failure.
int errorNumberFor(SystemError error);

// The names of a folder's entries of one kind (see FileSystem::listNames); raises the
// failure number of errorNumberFor, with its usual description, when the folder cannot be
// listed.
QStringList listNamesOrRaise(FileSystem& fs, const QString& folder, FileSystem::EntryKind kind);

// Told about a file that matched but is left out, with the reason ("not a regular file",
// "the file name is not valid UTF-8; rename it", ...).
using SkippedFile = std::function<void(const QString& path, const QString& reason)>;

// The names (without folder) of the files in `folder` that match `pattern`, hidden ones
// included and each confirmed by fileExists, in the order the system lists them. The
// folder may end with a separator or not. A missing or unreadable folder gives no names;
// other listing failures are raised to the caller. A matching name that fileExists
// refuses although the listing holds it goes to `skipped`, when given.
QStringList listFolderFiles(const QString& folder, const QString& pattern,
                            FileSystem& fs = FileSystem::native(), const SkippedFile& skipped = {});

// True when the folder scan must not descend into a folder of this name. A Windows build
// refuses any control character (codes below 32 and 127 to 159), "?" and every character
// that the system's code page cannot represent. Elsewhere every name that the system can
// hold is accepted: tabs, newlines, "?" and "*" are characters of the name there.
bool hasInvalidChars(const QString& name);

// Why a listed entry whose path leads nowhere cannot be used: its name was no valid UTF-8
// (the listing's text of it holds the replacement character), or the path is too long.
// Empty for any other path.
QString unusableNameReason(const QString& path);

// The attribute word of a path (see FileAttribute), or -1 when it cannot be read.
int attributeWord(const QString& path, FileSystem& fs = FileSystem::native());

// The listing's wildcard rules, as on Windows: "*" and "?" with the system's
// special handling of dots ("*.*" matches every name, also one without a dot; in "*.pdf"
// the star stops at the name's last dot), letter case ignored.
bool nameMatchesPattern(const QString& name, const QString& pattern);
