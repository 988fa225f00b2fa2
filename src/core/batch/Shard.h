// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

// One of N disjoint parts of a batch, for running the batch on several machines at once.
// A file's part depends only on its path relative to the folder it was found under, so
// machines that mount the same tree at different places take the same files, and the N
// parts together hold every file once.
struct Shard {
    int index = 1;  // 1 to count
    int count = 1;

    // "K/N" with 1 <= K <= N, in plain decimal digits; nothing for anything else.
    static std::optional<Shard> parse(const QString& text);

    bool isWhole() const { return count == 1; }
    bool takes(const QString& relativePath) const;
    QString text() const { return QStringLiteral("%1/%2").arg(index).arg(count); }
};

// The part (1 to count) that a relative path with "/" separators falls in: the 64-bit
// FNV-1a hash of its UTF-8 bytes, modulo count, plus one. Every version of the program
// must answer the same, or machines running different versions would split a batch
// differently.
int shardOf(const QString& relativePath, int count);
