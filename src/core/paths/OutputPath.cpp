#include "core/paths/OutputPath.h"

namespace {

QString outputName(const QString& source, PathStyle style) {
    return RemoveFileExtension(GetFileNameFromPath(source, style)) + QStringLiteral(".djvu");
}

}  // namespace

QString outputPathInFolder(const QString& folderText, const QString& source, PathStyle style) {
    return RemoveDoubleBackslashes(folderText + pathSeparator(style) + outputName(source, style),
                                   style);
}

QString outputPathBesideSource(const QString& source, PathStyle style) {
    const QString folder = GetFolderFromPath(source, style);
    if (folder.isEmpty()) {
        return outputName(source, style);
    }
    return RemoveDoubleBackslashes(folder + pathSeparator(style) + outputName(source, style),
                                   style);
}
