// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/paths/PathHelpers.h"

#include <QString>

// Where a source file's result goes: its file name without the extension, plus ".djvu",
// either in a chosen folder or in the source's own folder. Doubled separators (the folder
// text may end in one) are collapsed; in the Windows style a network prefix is kept.

// In the folder named by folderText (with or without a trailing separator).
QString outputPathInFolder(const QString& folderText, const QString& source,
                           PathStyle style = nativePathStyle());

// Beside the source. A source without any folder part gives a bare file name, which lies
// beside the source as well.
QString outputPathBesideSource(const QString& source, PathStyle style = nativePathStyle());
