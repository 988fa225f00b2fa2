// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Outcome.h"

#include <QString>

#include <functional>
#include <optional>

// Removing leftovers of earlier runs (unfinished outputs, converter temp folders) from
// places that others share, such as a TMPDIR or an output folder on the network. Only what
// is provably this user's own is removed, the way `rm -r` and systemd-tmpfiles do it: every
// entry is looked at relative to its opened parent folder without following links, and
// removed relative to that same opened folder, never by a path that could lead elsewhere.
//
// Who else can write here, and what happens:
// - Other users (a shared TMPDIR, a group-writable output folder): their entries are never
//   removed, whatever their names say: an entry counts only when its owner is the user this
//   program runs as (also when it runs as root: root removes root's entries only).
// - Other machines (a folder shared over the network): the caller tells their names apart
//   (see core/results/ScratchFiles.h); here their entries are also guarded by owner.
// - Other runs of the program: the caller picks only names of runs that have ended.
// - The user by mistake, or someone with write access to a folder below the one removed:
//   a sub-folder replaced by a symbolic link (at any moment, also between the listing and
//   the removal, or between the check and the open) is never followed: the link itself is
//   left alone, and a folder is entered only with O_NOFOLLOW and only when the opened
//   folder is the one that was checked (same device, inode and mount).
// - A symbolic link, FIFO, socket or device where a plain file or folder is expected: left
//   alone (also when it is the user's own), so that nothing but plain files and folders is
//   ever unlinked; its folder then stays too.
// - A mount point inside the tree, or a top entry that is one: left alone, with all below
//   it. That includes a bind mount of a folder of the same file system, which shares the
//   device number: on Linux every entry's mount (statx, STATX_MNT_ID) must be the parent
//   folder's; only where the system cannot tell the mount are device numbers compared.
// - A folder moved away or replaced while the walk is inside it: the walk keeps a bounded
//   number of folders open and goes back up by "..", each time checking that it is the
//   folder it came from (device, inode, mount); when it is not, the walk stops there and
//   leaves the rest.
// - A tree of any depth (a stale folder nested many thousand levels deep) is walked
//   without recursion and with a bounded number of open descriptors.
// - A source or an output of the run: not reachable, since only the names the caller hands
//   over are looked at, and these are the program's own scratch names.
// - The top folder (the parent) itself is opened by its path, as the user configured it
//   (a TMPDIR or output folder may well be a link the user made); nothing is removed
//   above or beside the named entry.
//
// Windows: temp folders are per user there; the Windows version removes plain files and
// folders below the entry and never enters or removes a reparse point (link, junction,
// mount point), but does not compare owners or volumes. It walks by path, so the depth it
// reaches is bounded by the length of path the system takes.

namespace tree_removal {

// What became of the entry named, when the system let the removal look at it.
enum class Verdict {
    Removed,          // the entry and everything below it are gone
    Missing,          // no entry of that name (someone else removed it first)
    NotOwned,         // the entry belongs to another user: left alone
    OtherFileSystem,  // the entry is a mount point or lies on another file system: left alone
    NotPlain,         // a link, FIFO, socket or device: left alone
    Incomplete,       // a folder of ours, but something in it was left alone or failed
};

struct Removal {
    Verdict verdict = Verdict::Removed;
    int removedEntries = 0;  // files and folders unlinked, the entry itself included
    int skippedEntries = 0;  // entries below that were left alone (owner, kind, mount)
    int failedEntries = 0;   // entries below that the system refused to remove
    std::optional<SystemFailure> firstFailure;  // why the first of those was refused

    bool removed() const { return verdict == Verdict::Removed; }
};

// Points in a removal where a test may change the tree to prove that nothing outside is
// touched. The relative path is the folder's (or entry's) path below the parent, with '/'.
enum class Step {
    FolderListed,  // a folder's names have been read, nothing of them is checked yet
    EntryChecked,  // an entry's owner, kind and mount have been checked, not yet opened
};
using StepHook = std::function<void(Step step, const QString& relativePath)>;

// Removes the plain file `name` in `folder` when it belongs to this user and lies on the
// folder's mount. Fails (rather than giving a verdict) when `name` is no plain name, the
// folder cannot be opened, or the system refuses to look at or remove the entry.
Outcome<Removal> removeOwnedFile(const QString& folder, const QString& name);

// Removes the folder `name` in `parent` with everything below it, when it belongs to this
// user and lies on the parent's mount; below it, only entries of this user on that mount
// that are plain files or folders are removed. Fails as removeOwnedFile() does. `hook`,
// when set, is called at each step (for tests).
Outcome<Removal> removeOwnedTree(const QString& parent, const QString& name,
                                 const StepHook& hook = {});

}  // namespace tree_removal
