// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/paths/OutputPath.h"

namespace {

// Only the last extension is dropped, so "scan.v2.pdf" gives "scan.v2.djvu"; a name whose one dot
// comes first, such as ".pdf", keeps it whole and gives ".pdf.djvu".
QString outputName(const QString& source, PathStyle style) {
    return removeFileExtension(fileNameFromPath(source, style)) + QStringLiteral(".djvu");
}

}  // namespace

// A separator is always inserted and doubles then collapsed, so folder "out" or "out/" with source
// "in/a.pdf" both give "out/a.djvu".
QString outputPathInFolder(const QString& folderText, const QString& source, PathStyle style) {
    return collapseDoubledSeparators(folderText + pathSeparator(style) + outputName(source, style),
                                     style);
}

QString outputPathBesideSource(const QString& source, PathStyle style) {
    const QString folder = folderFromPath(source, style);
    // No separator in the source gives an empty folder; the bare name is returned so the result
    // does not start with a separator and turn into a rooted path.
    if (folder.isEmpty()) {
        return outputName(source, style);
    }
    return collapseDoubledSeparators(folder + pathSeparator(style) + outputName(source, style),
                                     style);
}
