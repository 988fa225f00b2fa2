// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileSystem.h"

// A negative word means the attributes could not be read, so a missing or unreachable path is
// never a folder.
bool FileSystem::isFolder(const QString& path) {
    const int word = attributes(path);
    return word >= 0 && (word & FileAttribute::Folder) != 0;
}

bool FileSystem::isExistingFile(const QString& path) {
    const int word = attributes(path);
    return word >= 0 && (word & FileAttribute::Folder) == 0;
}

bool FileSystem::pathExists(const QString& path) {
    return attributes(path) >= 0;
}

// Compared exactly: Hidden (2) plus Archive (32) gives 34, so a hidden file with any other bit,
// such as ReadOnly (35), does not count.
bool FileSystem::isPlainHiddenFile(const QString& path) {
    return attributes(path) == (FileAttribute::Hidden | FileAttribute::Archive);
}

FileSystem& FileSystem::native() {
    // One instance per process, built on the first call.
    static NativeFileSystem instance;
    return instance;
}
