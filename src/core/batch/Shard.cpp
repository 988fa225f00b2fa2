// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/batch/Shard.h"

#include <QRegularExpression>

namespace {

// The 64-bit FNV-1a parameters; any change here moves files between shards.
constexpr quint64 kFnvOffsetBasis = 14695981039346656037ULL;
constexpr quint64 kFnvPrime = 1099511628211ULL;

}  // namespace

std::optional<Shard> Shard::parse(const QString& text) {
    // At most nine digits on each side, so toInt cannot overflow; "0/3", "4/3" and "3/0" all fail
    // the range check below.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,9})/([0-9]{1,9})$"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const Shard shard{match.captured(1).toInt(), match.captured(2).toInt()};
    if (shard.index < 1 || shard.index > shard.count) {
        return std::nullopt;
    }
    return shard;
}

bool Shard::takes(const QString& relativePath) const {
    return count <= 1 || shardOf(relativePath, count) == index;
}

int shardOf(const QString& relativePath, int count) {
    if (count <= 1) {
        return 1;
    }
    quint64 hash = kFnvOffsetBasis;
    for (const char byte : relativePath.toUtf8()) {
        // Each byte is read as unsigned, so non-ASCII UTF-8 bytes hash alike whatever the
        // signedness of char.
        hash ^= static_cast<unsigned char>(byte);
        hash *= kFnvPrime;
    }
    // The remainder is 0 to count-1, so the result is 1 to count.
    return static_cast<int>(hash % static_cast<quint64>(count)) + 1;
}
