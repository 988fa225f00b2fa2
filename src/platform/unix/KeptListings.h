// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Listings that a folder-tree scan reads once and uses twice. The scan lists every folder
// for its sub-folders, and later, once the whole tree is collected, the same folder again for
// its files. The first listing's entries are kept, with the folder's state from just before
// they were read; the second listing takes them instead of reading the folder again only
// when the folder's state is still the same. Unix only.
//
// Who else can write here: anybody who may change the folders of the tree, while the scan
// runs: the user in a file manager, other programs and users, other machines on a shared
// drive, a run of this program writing its outputs. Any change of a folder's entries
// (a name added, removed, renamed or replaced, by whatever kind of entry) gives the folder a
// new change time, and so does a change of the folder's own rights; the second listing then
// reads the folder afresh. A change time says nothing about a change made in the same tick
// of the clock as the one before it, so a folder that changed too recently when it was
// first read (see changeIsSettled) is not kept. The state also holds the folder's device
// and node: a folder replaced by another (renamed over, or a link to another now in its
// place) or a file system mounted on it since is read afresh. A link among the entries is
// followed to know its kind, and its target may change without its folder: a listing with
// links, or with entries of a type the listing does not tell, is not kept. FIFOs, sockets and
// devices are entries like any other here; nothing is opened but the folders themselves.
// On a network drive the change time comes from the server's clock and the client may cache
// it: a change made elsewhere shows as soon as the system shows it, as for a fresh listing.

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

#include <sys/stat.h>
#include <time.h>

// What the system says about a folder that tells its entries apart from other entries:
// two looks with the same state saw the same entries.
struct FolderState {
    std::uint64_t device = 0;
    std::uint64_t node = 0;
    std::int64_t changeSeconds = 0;
    std::int64_t changeNanoseconds = 0;
    std::int64_t modifySeconds = 0;
    std::int64_t modifyNanoseconds = 0;
    std::uint64_t links = 0;
    std::int64_t size = 0;

    bool operator==(const FolderState& other) const;
    bool operator!=(const FolderState& other) const { return !(*this == other); }
};

FolderState folderState(const struct stat& st);

// True when every change of a folder made after the system's coarse clock said `now` must
// give it a change time other than `change`. File systems round their times to a step of
// their own (a nanosecond, 100 ns, 10 ms, 2 s, ...), which is at most the largest power of
// ten that divides the nanoseconds of `change` (2 s for a whole second); a change time at
// least one such step before `now` is settled.
bool changeIsSettled(const timespec& change, const timespec& now);

// The state of the folder open as `fd`, asked for before its entries are read; nothing
// when it cannot be asked for, or when its last change is not settled.
std::optional<FolderState> settledStateBeforeReading(int fd);

// The state of the folder that `path` leads to now, following links; nothing when there
// is none.
std::optional<FolderState> currentFolderState(const QByteArray& path);

// The kept listings of one scan, by the folder's text as the scan names it.
class KeptListings {
public:
    // Keeps the entries read from `folder`, whose state was `before` just before they were
    // read; a listing kept for the folder before is replaced. Nothing is kept beyond
    // kByteBudget bytes in all.
    void keep(const QString& folder, const FolderState& before, std::vector<char> entries);

    bool holds(const QString& folder) const { return kept_.contains(folder); }

    // The entries kept for `folder` when its state is still `now` (nothing when the folder
    // is no more). They are given up either way: a folder is listed for its files once per
    // scan.
    std::optional<std::vector<char>> take(const QString& folder,
                                          const std::optional<FolderState>& now);

    void clear();

    static constexpr std::size_t kByteBudget = std::size_t{64} << 20;

private:
    struct Kept {
        FolderState state;
        std::vector<char> entries;
    };
    QHash<QString, Kept> kept_;
    std::size_t bytes_ = 0;
};
