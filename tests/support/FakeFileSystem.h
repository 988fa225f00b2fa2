// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileSystem.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

// The real file system with chosen answers changed: attribute words, folders whose listing
// fails in a given way, folders that count as roots, and listings in name
// order. Paths are compared in cleaned form (no doubled or trailing separators).
class FakeFileSystem : public NativeFileSystem {
public:
    QHash<QString, int> attributeWords;           // -1 makes the attributes unreadable
    QHash<QString, SystemError> listingFailures;  // folder -> how its listing fails
    QSet<QString> roots;
    bool sortedListings = false;
    QStringList listedFolders;  // every folder listNames was asked for, cleaned

    int attributes(const QString& path) override;
    FolderListing listNames(const QString& folder, EntryKind kind) override;
    bool isRoot(const QString& folder) override;
    bool isPlainHiddenFile(const QString& path) override;

    static QString clean(const QString& path);
};
