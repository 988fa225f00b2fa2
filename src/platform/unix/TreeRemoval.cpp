// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TreeRemoval.h"

#include "platform/FileDescriptor.h"

#include <QFile>

#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tree_removal {
namespace {

// Folders the walk keeps open at most; deeper ones close the highest, which is opened again
// through ".." of the folder below it on the way back up.
constexpr std::size_t kOpenFolders = 16;

// What an entry is, as statx saw it without following a link.
struct EntryState {
    unsigned mode = 0;
    unsigned owner = 0;
    std::uint64_t device = 0;
    std::uint64_t node = 0;
    std::uint64_t mount = 0;
    bool knowsMount = false;  // the system told the mount (Linux 5.8 and later)

    bool isFolder() const { return S_ISDIR(mode); }
    bool isFile() const { return S_ISREG(mode); }
    bool sameEntry(const EntryState& other) const {
        return device == other.device && node == other.node && onSameMount(other);
    }
    // Same mount where both tell it, else the same file system: a bind mount shares the
    // device number of the folder it shows, but never the mount.
    bool onSameMount(const EntryState& other) const {
        return device == other.device && (!knowsMount || !other.knowsMount || mount == other.mount);
    }
};

// The state of `name` in `folder` (of `folder` itself for an empty name); false with errno.
bool stateOf(int folder, const char* name, EntryState* state) {
    struct statx sx {};
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (name[0] == 0 ? AT_EMPTY_PATH : 0);
    if (::statx(folder, name, flags, STATX_TYPE | STATX_MODE | STATX_UID | STATX_INO | STATX_MNT_ID,
                &sx) != 0) {
        return false;
    }
    state->mode = sx.stx_mode;
    state->owner = sx.stx_uid;
    state->device = (std::uint64_t(sx.stx_dev_major) << 32) | sx.stx_dev_minor;
    state->node = sx.stx_ino;
    state->knowsMount = (sx.stx_mask & STATX_MNT_ID) != 0;
    state->mount = state->knowsMount ? sx.stx_mnt_id : 0;
    return true;
}

// Opens the folder `name` below `parent` without following a link, and only when it is
// still the folder `checked` describes ("..": the folder above, checked the same way).
// Not open when it is not; errno tells why (EXDEV for a folder replaced since the check).
FileDescriptor openChecked(int parent, const char* name, const EntryState& checked) {
    FileDescriptor fd(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    EntryState opened;
    if (fd.isOpen() && (!stateOf(fd.get(), "", &opened) || !opened.sameEntry(checked))) {
        fd.reset();
        errno = EXDEV;
    }
    return fd;
}

// The names in the opened folder, "." and ".." left out; false with errno when it cannot be
// read.
bool listNames(int folder, std::vector<std::string>* names) {
    const int listFd = ::dup(folder);
    DIR* dir = listFd < 0 ? nullptr : ::fdopendir(listFd);
    if (!dir) {
        const int error = errno;
        FileDescriptor unused(listFd);
        errno = error;
        return false;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names->push_back(name);
        }
        errno = 0;
    }
    const int error = errno;
    ::closedir(dir);
    errno = error;
    return error == 0;
}

bool isPlainName(const QByteArray& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/');
}

// A folder on the walk's way down.
struct Folder {
    std::string name;                // in the folder above
    EntryState state;                // as checked before it was entered
    FileDescriptor fd;               // open while it is among the deepest kOpenFolders
    std::vector<std::string> names;  // entries not looked at yet
    bool empty = true;               // nothing in it left alone or failed so far
    QString relative;                // below the parent, for the hook only
};

// Empties one tree, deepest entries first, with an explicit stack of folders instead of
// recursion.
class Walk {
public:
    Walk(const EntryState& parent, StepHook hook, Removal& removal)
        : parent_(parent), owner_(::geteuid()), hook_(std::move(hook)), removal_(removal) {}

    // Whether an entry may be removed.
    Verdict judge(const EntryState& entry) const {
        if (entry.owner != owner_) {
            return Verdict::NotOwned;
        }
        if (!entry.onSameMount(parent_)) {
            return Verdict::OtherFileSystem;
        }
        return entry.isFile() || entry.isFolder() ? Verdict::Removed : Verdict::NotPlain;
    }

    void step(Step which, const QString& relative) const {
        if (hook_) {
            hook_(which, relative);
        }
    }

    // Removes what may be removed below the opened top folder; true when it is empty then.
    bool emptyTree(FileDescriptor top, const EntryState& state, const QString& name) {
        stack_.clear();
        if (!enter(Folder{std::string(), state, std::move(top), {}, true, name})) {
            return false;
        }
        while (stack_.size() > 1 || !stack_.back().names.empty()) {
            if (stack_.back().names.empty()) {
                if (!leaveFolder()) {
                    return false;
                }
                continue;
            }
            std::string entry = std::move(stack_.back().names.back());
            stack_.back().names.pop_back();
            visit(entry);
        }
        return stack_.back().empty;
    }

    void failed(int error) {
        ++removal_.failedEntries;
        if (!removal_.firstFailure) {
            removal_.firstFailure = failureFromErrno(error);
        }
    }

private:
    // Lists the folder and puts it on the stack; false when it cannot be listed.
    bool enter(Folder folder) {
        if (!listNames(folder.fd.get(), &folder.names)) {
            failed(errno);
            return false;
        }
        step(Step::FolderListed, folder.relative);
        stack_.push_back(std::move(folder));
        if (stack_.size() > kOpenFolders) {
            stack_[stack_.size() - 1 - kOpenFolders].fd.reset();
        }
        return true;
    }

    // Looks at one entry of the deepest folder: removes a file, enters a folder.
    void visit(const std::string& name) {
        Folder& folder = stack_.back();
        const QString relative =
            hook_ ? folder.relative + QLatin1Char('/') + QFile::decodeName(name.c_str())
                  : QString();
        EntryState entry;
        if (!stateOf(folder.fd.get(), name.c_str(), &entry)) {
            if (errno != ENOENT) {
                failed(errno);
                folder.empty = false;
            }
            return;
        }
        if (judge(entry) != Verdict::Removed) {
            ++removal_.skippedEntries;
            folder.empty = false;
            return;
        }
        step(Step::EntryChecked, relative);
        if (entry.isFolder()) {
            enterChecked(name, entry, relative);
            return;
        }
        // Unlinking by name below the opened folder never reaches beyond it: a link put in
        // the entry's place since the check is removed as a link, never followed.
        unlinkIn(folder, name, 0);
    }

    void enterChecked(const std::string& name, const EntryState& entry, const QString& relative) {
        Folder& folder = stack_.back();
        FileDescriptor sub = openChecked(folder.fd.get(), name.c_str(), entry);
        if (!sub.isOpen()) {
            const int error = errno;
            if (error == ELOOP || error == ENOTDIR || error == EXDEV) {
                ++removal_.skippedEntries;  // replaced since the check
            } else if (error != ENOENT) {
                failed(error);
            }
            folder.empty = folder.empty && error == ENOENT;
            return;
        }
        if (!enter(Folder{name, entry, std::move(sub), {}, true, relative})) {
            folder.empty = false;
        }
    }

    // The deepest folder is done: goes back up to the folder above and removes it from there
    // when it is empty. False when the folder above is no longer where the walk left it.
    bool leaveFolder() {
        Folder& above = stack_[stack_.size() - 2];
        if (!above.fd.isOpen()) {
            above.fd = openChecked(stack_.back().fd.get(), "..", above.state);
            if (!above.fd.isOpen()) {
                failed(errno);
                return false;
            }
        }
        const Folder done = std::move(stack_.back());
        stack_.pop_back();
        if (!done.empty) {
            stack_.back().empty = false;
            return true;
        }
        // AT_REMOVEDIR refuses a link put in the folder's place since the check.
        unlinkIn(stack_.back(), done.name, AT_REMOVEDIR);
        return true;
    }

    void unlinkIn(Folder& folder, const std::string& name, int flags) {
        if (::unlinkat(folder.fd.get(), name.c_str(), flags) == 0) {
            ++removal_.removedEntries;
        } else if (errno != ENOENT) {
            failed(errno);
            folder.empty = false;
        }
    }

    const EntryState parent_;
    const unsigned owner_;
    const StepHook hook_;
    Removal& removal_;
    std::vector<Folder> stack_;
};

// The opened parent folder and the state of the entry named in it.
struct LookUp {
    FileDescriptor parent;
    EntryState parentState;
    EntryState entry;
    bool missing = false;
};

Outcome<LookUp> lookUp(const QString& folder, const QByteArray& name) {
    if (!isPlainName(name)) {
        return failureFromErrno(EINVAL);
    }
    LookUp found;
    found.parent.reset(
        ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!found.parent.isOpen() || !stateOf(found.parent.get(), "", &found.parentState)) {
        return failureFromErrno(errno);
    }
    if (!stateOf(found.parent.get(), name.constData(), &found.entry)) {
        if (errno != ENOENT) {
            return failureFromErrno(errno);
        }
        found.missing = true;
    }
    return found;
}

// The verdict on the top entry before anything is removed: Removed when it may go.
Verdict judgeTop(const LookUp& found, const Walk& walk, bool wantFolder) {
    if (found.missing) {
        return Verdict::Missing;
    }
    const Verdict verdict = walk.judge(found.entry);
    if (verdict == Verdict::Removed && found.entry.isFolder() != wantFolder) {
        return Verdict::NotPlain;
    }
    return verdict;
}

}  // namespace

Outcome<Removal> removeOwnedFile(const QString& folder, const QString& name) {
    const QByteArray entryName = QFile::encodeName(name);
    const Outcome<LookUp> found = lookUp(folder, entryName);
    if (!found.ok()) {
        return found.failure();
    }
    Removal removal;
    const Walk walk(found->parentState, StepHook(), removal);
    removal.verdict = judgeTop(found.value(), walk, false);
    if (!removal.removed()) {
        return removal;
    }
    if (::unlinkat(found->parent.get(), entryName.constData(), 0) != 0) {
        if (errno != ENOENT) {
            return failureFromErrno(errno);
        }
        removal.verdict = Verdict::Missing;
        return removal;
    }
    removal.removedEntries = 1;
    return removal;
}

Outcome<Removal> removeOwnedTree(const QString& parentPath, const QString& name,
                                 const StepHook& hook) {
    const QByteArray entryName = QFile::encodeName(name);
    const Outcome<LookUp> found = lookUp(parentPath, entryName);
    if (!found.ok()) {
        return found.failure();
    }
    Removal removal;
    Walk walk(found->parentState, hook, removal);
    removal.verdict = judgeTop(found.value(), walk, true);
    if (!removal.removed()) {
        return removal;
    }
    walk.step(Step::EntryChecked, name);
    FileDescriptor top = openChecked(found->parent.get(), entryName.constData(), found->entry);
    if (!top.isOpen()) {
        if (errno == ENOENT || errno == ELOOP || errno == ENOTDIR || errno == EXDEV) {
            removal.verdict = errno == ENOENT ? Verdict::Missing : Verdict::NotPlain;
            return removal;
        }
        return failureFromErrno(errno);
    }
    if (!walk.emptyTree(std::move(top), found->entry, name)) {
        removal.verdict = Verdict::Incomplete;
        return removal;
    }
    if (::unlinkat(found->parent.get(), entryName.constData(), AT_REMOVEDIR) == 0) {
        ++removal.removedEntries;
    } else {
        removal.verdict = errno == ENOENT ? Verdict::Missing : Verdict::Incomplete;
        if (errno != ENOENT) {
            walk.failed(errno);
        }
    }
    return removal;
}

}  // namespace tree_removal
