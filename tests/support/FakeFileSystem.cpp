// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeFileSystem.h"

#include <QDir>

QString FakeFileSystem::clean(const QString& path) {
    // Doubled and trailing separators are removed, so "/a//b/" and "/a/b" find the same faked
    // entry.
    return QDir::cleanPath(path);
}

int FakeFileSystem::attributes(const QString& path) {
    const auto found = attributeWords.constFind(clean(path));
    // A faked word wins; otherwise the real answer is asked for the path as given.
    return found != attributeWords.constEnd() ? *found : NativeFileSystem::attributes(path);
}

FolderListing FakeFileSystem::listNames(const QString& folder, EntryKind kind) {
    const QString key = clean(folder);
    // Recorded before the failure check, so folders whose listing is faked to fail appear too.
    listedFolders << key;
    const auto failure = listingFailures.constFind(key);
    if (failure != listingFailures.constEnd()) {
        return SystemFailure{*failure, QStringLiteral("faked failure"), 0};
    }
    FolderListing listing = NativeFileSystem::listNames(folder, kind);
    // Sorted only for successful listings and only when sortedListings is set.
    if (sortedListings && listing.ok()) {
        listing.value().sort();
    }
    return listing;
}

bool FakeFileSystem::isRoot(const QString& folder) {
    return roots.contains(clean(folder)) || NativeFileSystem::isRoot(folder);
}

bool FakeFileSystem::isPlainHiddenFile(const QString& path) {
    const auto found = attributeWords.constFind(clean(path));
    // A faked word is compared whole with this fixed value, not bit by bit.
    return found != attributeWords.constEnd() ? *found == 34
                                              : NativeFileSystem::isPlainHiddenFile(path);
}
