// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The path of `path` below `folder`, with "/" separators, as text: both are made absolute
// against the current folder and cleaned ("." and ".." steps, doubled separators), and
// links are not followed. A path that does not lie below the folder gives its file name.
QString relativePathUnder(const QString& folder, const QString& path);

// The order in which a folder scan meets the files of a tree, for relative paths with "/"
// separators: a folder's own files before those of its sub-folders, shallower folders
// before deeper ones, and otherwise by name, compared folder by folder in UTF-16 code units
// (no locale, so every machine agrees).
bool comesFirstInScan(const QString& a, const QString& b);
