// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The helpers treat paths as text in one of two styles. The program uses its platform's
// native style; the Windows style is kept for Windows builds (and tested everywhere).
enum class PathStyle { Windows, Posix };

constexpr PathStyle nativePathStyle() {
#ifdef Q_OS_WIN
    return PathStyle::Windows;
#else
    return PathStyle::Posix;
#endif
}

inline QChar pathSeparator(PathStyle style = nativePathStyle()) {
    return style == PathStyle::Windows ? QChar(u'\\') : QChar(u'/');
}

// The text after the last separator.
QString fileNameFromPath(const QString& path, PathStyle style = nativePathStyle());
// The text up to and including the last separator; empty when there is none.
QString folderFromPath(const QString& path, PathStyle style = nativePathStyle());
// The name without its last dot and what follows (a leading dot alone is kept).
QString removeFileExtension(const QString& name);
// Doubled separators collapsed in one left-to-right pass. In the Windows style a leading
// run of backslashes becomes exactly two (a network path); in the POSIX style it
// collapses like any other run.
QString collapseDoubledSeparators(const QString& path, PathStyle style = nativePathStyle());
// True when the path names an existing folder; never fails.
bool folderExists(const QString& path);
