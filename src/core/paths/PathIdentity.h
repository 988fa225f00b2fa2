// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <filesystem>

// Whether two paths name the same file on disk.

// The path with ".", ".." and symbolic links resolved: the file's canonical path when it
// exists, else the canonical path of its folder plus its name, else the cleaned absolute
// path.
QString resolvedPath(const QString& path);

// True when both paths name the same file: the same file system entry when both exist
// (hard links included), the same resolved path otherwise.
bool isSameFile(const QString& a, const QString& b);

// The path in the form the standard library's file functions take.
std::filesystem::path fileSystemPath(const QString& path);
