// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TreeRemoval.h"

#include <QFile>

#include <string>
#include <vector>

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tree_removal {
namespace {

// A file descriptor closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }

private:
    int fd_;
};

// What every entry of one removal is measured against.
struct Walk {
    dev_t device;  // the parent's file system
    uid_t owner;   // this program's user
    const StepHook& hook;
    Result& result;

    void step(Step which, const QString& relative) const {
        if (hook) {
            hook(which, relative);
        }
    }
    void failed(int error) const {
        ++result.failedEntries;
        if (result.systemError == 0) {
            result.systemError = error;
        }
    }
};

// Whether an entry, as fstatat saw it without following links, may be removed.
Outcome judge(const struct stat& entry, const Walk& walk) {
    if (entry.st_uid != walk.owner) {
        return Outcome::NotOwned;
    }
    if (entry.st_dev != walk.device) {
        return Outcome::OtherFileSystem;
    }
    if (!S_ISREG(entry.st_mode) && !S_ISDIR(entry.st_mode)) {
        return Outcome::NotPlain;
    }
    return Outcome::Removed;
}

bool isPlainName(const QByteArray& name) {
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/');
}

// Opens the folder `name` below `parentFd` without following a link, and only when it is
// still the folder that `checked` describes. -1 when it is not (errno tells why; EXDEV
// for a folder that was replaced after the check).
int openCheckedFolder(int parentFd, const char* name, const struct stat& checked) {
    const int fd = ::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != checked.st_dev ||
        opened.st_ino != checked.st_ino) {
        ::close(fd);
        errno = EXDEV;
        return -1;
    }
    return fd;
}

// The names in the opened folder, "." and ".." left out; false when it cannot be read.
bool listNames(int folderFd, std::vector<std::string>* names) {
    const int listFd = ::dup(folderFd);
    if (listFd < 0) {
        return false;
    }
    DIR* dir = ::fdopendir(listFd);
    if (!dir) {
        ::close(listFd);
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

// Removes what may be removed below the opened folder; true when it is empty afterwards.
bool emptyFolder(int folderFd, const QString& relative, const Walk& walk) {
    std::vector<std::string> names;
    if (!listNames(folderFd, &names)) {
        walk.failed(errno);
        return false;
    }
    walk.step(Step::FolderListed, relative);
    bool empty = true;
    for (const std::string& name : names) {
        const QString entryPath = relative + QLatin1Char('/') + QFile::decodeName(name.c_str());
        struct stat entry {};
        if (::fstatat(folderFd, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT) {
                walk.failed(errno);
                empty = false;
            }
            continue;
        }
        if (judge(entry, walk) != Outcome::Removed) {
            ++walk.result.skippedEntries;
            empty = false;
            continue;
        }
        walk.step(Step::EntryChecked, entryPath);
        if (S_ISDIR(entry.st_mode)) {
            const Descriptor sub(openCheckedFolder(folderFd, name.c_str(), entry));
            if (!sub.isOpen()) {
                const int error = errno;
                if (error == ELOOP || error == ENOTDIR || error == EXDEV) {
                    ++walk.result.skippedEntries;  // replaced since the check
                } else if (error != ENOENT) {
                    walk.failed(error);
                }
                empty = empty && error == ENOENT;
                continue;
            }
            if (!emptyFolder(sub.get(), entryPath, walk)) {
                empty = false;
                continue;
            }
        }
        // Unlinking by name below the opened folder never reaches beyond it: a link put in
        // the entry's place since the check is removed as a link (or, for AT_REMOVEDIR,
        // refused), never followed.
        if (::unlinkat(folderFd, name.c_str(), S_ISDIR(entry.st_mode) ? AT_REMOVEDIR : 0) == 0) {
            ++walk.result.removedEntries;
        } else if (errno != ENOENT) {
            walk.failed(errno);
            empty = false;
        }
    }
    return empty;
}

// Opens `folder` and looks up `name` in it without following a link. On success `parent`
// holds the opened folder and `entry` the entry's state; otherwise the result says why.
bool lookUp(const QString& folder, const QByteArray& name, int* parent, struct stat* parentState,
            struct stat* entry, Result* result) {
    if (!isPlainName(name)) {
        result->systemError = EINVAL;
        return false;
    }
    *parent = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (*parent < 0 || ::fstat(*parent, parentState) != 0) {
        result->systemError = errno;
        return false;
    }
    if (::fstatat(*parent, name.constData(), entry, AT_SYMLINK_NOFOLLOW) != 0) {
        result->systemError = errno;
        if (errno == ENOENT) {
            result->outcome = Outcome::Missing;
        }
        return false;
    }
    return true;
}

}  // namespace

Result removeOwnedFile(const QString& folder, const QString& name) {
    Result result;
    const QByteArray entryName = QFile::encodeName(name);
    int parentFd = -1;
    struct stat parentState {};
    struct stat entry {};
    const bool found = lookUp(folder, entryName, &parentFd, &parentState, &entry, &result);
    const Descriptor parent(parentFd);
    if (!found) {
        return result;
    }
    const StepHook noHook;
    const Walk walk{parentState.st_dev, ::geteuid(), noHook, result};
    result.outcome = judge(entry, walk);
    if (result.outcome == Outcome::Removed && !S_ISREG(entry.st_mode)) {
        result.outcome = Outcome::NotPlain;
    }
    if (result.outcome != Outcome::Removed) {
        return result;
    }
    if (::unlinkat(parent.get(), entryName.constData(), 0) == 0) {
        result.removedEntries = 1;
    } else {
        result.systemError = errno;
        result.outcome = errno == ENOENT ? Outcome::Missing : Outcome::Failed;
    }
    return result;
}

Result removeOwnedTree(const QString& parentPath, const QString& name, const StepHook& hook) {
    Result result;
    const QByteArray entryName = QFile::encodeName(name);
    int parentFd = -1;
    struct stat parentState {};
    struct stat entry {};
    const bool found = lookUp(parentPath, entryName, &parentFd, &parentState, &entry, &result);
    const Descriptor parent(parentFd);
    if (!found) {
        return result;
    }
    const Walk walk{parentState.st_dev, ::geteuid(), hook, result};
    result.outcome = judge(entry, walk);
    if (result.outcome == Outcome::Removed && !S_ISDIR(entry.st_mode)) {
        result.outcome = Outcome::NotPlain;
    }
    if (result.outcome != Outcome::Removed) {
        return result;
    }
    walk.step(Step::EntryChecked, name);
    const Descriptor top(openCheckedFolder(parent.get(), entryName.constData(), entry));
    if (!top.isOpen()) {
        result.systemError = errno;
        result.outcome = errno == ENOENT                                        ? Outcome::Missing
                         : errno == ELOOP || errno == ENOTDIR || errno == EXDEV ? Outcome::NotPlain
                                                                                : Outcome::Failed;
        return result;
    }
    if (!emptyFolder(top.get(), name, walk)) {
        result.outcome = Outcome::Incomplete;
        return result;
    }
    if (::unlinkat(parent.get(), entryName.constData(), AT_REMOVEDIR) == 0) {
        ++result.removedEntries;
    } else {
        if (result.systemError == 0) {
            result.systemError = errno;
        }
        result.outcome = errno == ENOENT ? Outcome::Missing : Outcome::Incomplete;
    }
    return result;
}

}  // namespace tree_removal
