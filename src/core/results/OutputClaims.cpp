// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/OutputClaims.h"

#include "core/paths/PathHelpers.h"
#include "core/paths/PathIdentity.h"

#include <algorithm>

namespace {

// On Windows the resolved path is case-folded, so "Book.djvu" and "book.djvu" give one key and
// count as the same claim; elsewhere the resolved path is the key as it is.
QString claimKey(const QString& path) {
#ifdef Q_OS_WIN
    return resolvedPath(path).toCaseFolded();
#else
    return resolvedPath(path);
#endif
}

// What makes two rows the same: their source files and their wanted outputs.
QString rowKey(const QString& source, const QString& wantedPath) {
    // Each side goes through claimKey, so the row key follows the same case rule as the claims;
    // the newline keeps the source and wanted parts from running together.
    return claimKey(source) + QLatin1Char('\n') + claimKey(wantedPath);
}

// Example: "/out/book.djvu" with 2 has its cut at the last '/', giving folder "/out/" and name
// "book.djvu"; the stem is followed by " (2)" and the rest of the name, so the result is
// "/out/book (2).djvu". A path with no separator has cut -1, so folder is empty and name is the
// whole path.
QString numberedVariant(const QString& path, int number) {
    qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
#ifdef Q_OS_WIN
    // On Windows either separator may end the folder part, so the later of the two is taken.
    cut = std::max(cut, path.lastIndexOf(QLatin1Char('\\')));
#endif
    const QString folder = path.left(cut + 1);
    const QString name = path.mid(cut + 1);
    const QString stem = removeFileExtension(name);
    return folder + stem + QStringLiteral(" (%1)").arg(number) + name.mid(stem.size());
}

}  // namespace

QString OutputClaims::claim(const QString& wantedPath) {
    QString path = wantedPath;
    QString key = claimKey(path);
    // Numbers from 2 are tried one by one, each through claimKey, so a reserved source or an
    // earlier claim is skipped as well as a plain duplicate.
    for (int number = 2; taken_.contains(key); ++number) {
        path = numberedVariant(wantedPath, number);
        key = claimKey(path);
    }
    // Inserting the chosen key means the next claim of the same wanted path starts past it, so it
    // gets the next number.
    taken_.insert(key);
    return path;
}

bool OutputClaims::isClaimed(const QString& path) const {
    return taken_.contains(claimKey(path));
}

void OutputClaims::reserve(const QString& path) {
    taken_.insert(claimKey(path));
}

QString OutputClaims::claimFor(const QString& source, const QString& wantedPath, bool* repeated) {
    if (repeated) {
        *repeated = false;
    }
    // An output that is the source itself fails before its converter runs, so it takes no
    // name from the other rows.
    if (isSameFile(source, wantedPath)) {
        return wantedPath;
    }
    const QString key = rowKey(source, wantedPath);
    // A repeated row returns the stored output without claiming again, so taken_ does not grow for
    // it.
    const auto earlier = outputOfRow_.constFind(key);
    if (repeated) {
        *repeated = earlier != outputOfRow_.constEnd();
    }
    if (earlier != outputOfRow_.constEnd()) {
        return *earlier;
    }
    const QString output = claim(wantedPath);
    outputOfRow_.insert(key, output);
    return output;
}

void OutputClaims::clear() {
    // Both sets are emptied together, so a new run starts with no taken names and no remembered
    // rows.
    taken_.clear();
    outputOfRow_.clear();
}
