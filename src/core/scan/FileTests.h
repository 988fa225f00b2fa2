#pragma once

#include "platform/FileSystem.h"

#include <QString>
#include <QStringList>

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
// be read. Paths with a wildcard character ("*" or "?") and over-long paths give false.
bool fileExists(const QString& path, FileSystem& fs = FileSystem::native());

// The names (without folder) of the files in `folder` that match `pattern`, hidden ones
// included and each confirmed by fileExists, in the order the system lists them. The
// folder may end with a separator or not. A missing or unreadable folder gives no names;
// other listing failures are raised to the caller.
QStringList listFolderFiles(const QString& folder, const QString& pattern,
                            FileSystem& fs = FileSystem::native());

// True when the folder scan must not descend into a folder of this name: any control
// character (codes below 32 and 127 to 159). A Windows build also refuses "?" and every
// character that the system's code page cannot represent.
bool hasInvalidChars(const QString& name);

// The attribute word of a path (see FileAttribute), or -1 when it cannot be read.
int attributeWord(const QString& path, FileSystem& fs = FileSystem::native());

// The listing's wildcard rules, as on Windows: "*" and "?" with the system's
// special handling of dots ("*.*" matches every name, also one without a dot; in "*.pdf"
// the star stops at the name's last dot), letter case ignored.
bool nameMatchesPattern(const QString& name, const QString& pattern);
