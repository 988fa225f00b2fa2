// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileSystem.h"

#include "platform/FileDescriptor.h"
#include "platform/unix/FolderEntries.h"
#include "platform/unix/KeptListings.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

// True when a name begins with a dot and is not "." or "..".
bool isDotName(QStringView name) {
    return name.startsWith(u'.') && name != u"." && name != u"..";
}

// True when the last name of the path (trailing separators ignored) is a dot name. Asked
// for every file of a scan: the name is found by a plain walk back from the end.
bool hasDotName(QStringView path) {
    while (path.size() > 1 && path.endsWith(u'/')) {
        path.chop(1);
    }
    qsizetype start = path.size();
    while (start > 0 && path[start - 1] != u'/') {
        --start;
    }
    return isDotName(path.sliced(start));
}

bool statPath(const QString& path, struct stat* st) {
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), st) == 0;
}

// True when the user may write to the entry open as `fd` (found at `path`). A system
// that cannot ask about a descriptor itself is asked about the path.
bool mayWrite(int fd, const QString& path) {
    if (::faccessat(fd, "", W_OK, AT_EMPTY_PATH) == 0) {
        return true;
    }
    if (errno == EINVAL || errno == ENOSYS) {
        return ::access(QFile::encodeName(path).constData(), W_OK) == 0;
    }
    return false;
}

// The attribute word of the folder open as `fd`, opened through `path`: a text ending with
// the separator follows a link, so the folder is no link.
int openFolderWord(int fd, const QString& path) {
    int word = FileAttribute::Folder;
    if (hasDotName(path)) {
        word |= FileAttribute::Hidden;
    }
    if (!mayWrite(fd, path)) {
        word |= FileAttribute::ReadOnly;
    }
    return word;
}

// A listing that failed with the system's failure number `error`.
FolderListing failedListing(int error) {
    return failureFromErrno(error);
}

}  // namespace

int NativeFileSystem::attributes(const QString& path) {
    if (path.isEmpty()) {
        return -1;
    }
    if (isVisitedFolder(path)) {
        return openFolderWord(visitHandle_.get(), path);
    }
    QStringView name;
    if (inVisitedFolder(path, &name) && listedAsRegularFile(name) && visitHandle() >= 0) {
        // The listing has just said what the entry is; only the user's rights are asked,
        // and an entry that has gone meanwhile has no attributes.
        int word = FileAttribute::Archive;
        if (isDotName(name)) {
            word |= FileAttribute::Hidden;
        }
        if (::faccessat(visitHandle_.get(), name.toUtf8().constData(), W_OK, 0) != 0) {
            if (errno == ENOENT) {
                return -1;
            }
            word |= FileAttribute::ReadOnly;
        }
        return word;
    }
    const QByteArray encoded = QFile::encodeName(path);
    struct stat st;
    if (::lstat(encoded.constData(), &st) != 0) {
        return -1;
    }
    int word = 0;
    if (S_ISLNK(st.st_mode)) {
        word |= FileAttribute::Link;
        struct stat target;
        if (::stat(encoded.constData(), &target) == 0) {
            st = target;
        }
    }
    if (S_ISDIR(st.st_mode)) {
        word |= FileAttribute::Folder;
    } else if (S_ISREG(st.st_mode)) {
        word |= FileAttribute::Archive;
    }
    if (hasDotName(path)) {
        word |= FileAttribute::Hidden;
    }
    if (::access(encoded.constData(), W_OK) != 0) {
        word |= FileAttribute::ReadOnly;
    }
    return word;
}

FolderListing NativeFileSystem::listNames(const QString& folder, EntryKind kind) {
    const bool wantFolders = kind == EntryKind::Folders;
    const bool visited = !visitPrefix_.isEmpty() && folder == visitPrefix_;
    // A file listing of the visited folder is remembered for the queries that follow it.
    const bool remember = visited && !wantFolders;
    if (remember) {
        listedNames_.clear();
        listedRegular_.clear();
        listedCursor_ = 0;
    }
    // The files of a folder whose sub-folders this scan has listed, when it has not changed
    // since: the entries then read hold no links, so nothing needs the folder open.
    if (!wantFolders && keptListings_ && keptListings_->holds(folder)) {
        const std::optional<std::vector<char>> kept =
            keptListings_->take(folder, currentFolderState(QFile::encodeName(folder)));
        if (kept) {
            NamesOfKind names = namesOfKind(*kept, -1, false, remember);
            return namesListed(std::move(names.names), std::move(names.regular), remember);
        }
    }
    // The visited folder is opened for reading when the user may (and then serves its
    // lookups too); any other folder is opened for this listing.
    FileDescriptor opened;
    int fd = visited ? visitHandle() : -1;
    if (fd >= 0 && visitReadable_) {
        // A handle that has been read from is wound back; a fresh one is at the start.
        if (!visitAtStart_ && ::lseek(fd, 0, SEEK_SET) < 0) {
            return failedListing(errno);
        }
        visitAtStart_ = false;
    } else {
        opened.reset(
            ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        fd = opened.get();
        if (fd < 0) {
            return failedListing(errno);
        }
    }
    // A scan lists a folder's sub-folders first and its files later: what was read for the
    // first may serve the second (see KeptListings.h).
    std::optional<FolderState> before;
    if (wantFolders && treeScans_ > 0) {
        before = settledStateBeforeReading(fd);
    }
    Outcome<std::vector<char>> entries = readFolderEntries(fd);
    if (!entries.ok()) {
        return entries.failure();
    }
    NamesOfKind names = namesOfKind(entries.value(), fd, wantFolders, remember);
    if (before && !names.lookedUp) {
        keptListings_->keep(folder, *before, std::move(entries.value()));
    }
    return namesListed(std::move(names.names), std::move(names.regular), remember);
}

FolderListing NativeFileSystem::namesListed(QStringList names, std::vector<bool> regular,
                                            bool remember) {
    if (remember) {
        listedNames_ = names;
        listedRegular_ = std::move(regular);
    }
    return FolderListing(std::move(names));
}

std::optional<SystemFailure> NativeFileSystem::unreachableReason(const QString& path) {
    struct stat st;
    if (path.isEmpty()) {
        return failureFromErrno(ENOENT);
    }
    if (::stat(QFile::encodeName(path).constData(), &st) != 0) {
        return failureFromErrno(errno);
    }
    return std::nullopt;
}

bool NativeFileSystem::isRoot(const QString& folder) {
    struct stat self;
    struct stat parent;
    if (!statPath(folder, &self) || !statPath(folder + QStringLiteral("/.."), &parent)) {
        return false;
    }
    return self.st_dev == parent.st_dev && self.st_ino == parent.st_ino;
}

std::optional<FolderIdentity> NativeFileSystem::folderIdentity(const QString& folder) {
    struct stat st;
    QStringView name;
    if (inVisitedFolder(folder, &name) && visitHandle() >= 0) {
        // An entry of the visited folder, looked up from there (following a link).
        if (::fstatat(visitHandle_.get(), name.toUtf8().constData(), &st, 0) != 0) {
            return std::nullopt;
        }
    } else if (!statPath(folder, &st)) {
        return std::nullopt;
    }
    return FolderIdentity{static_cast<std::uint64_t>(st.st_dev),
                          static_cast<std::uint64_t>(st.st_ino)};
}

bool NativeFileSystem::isFolder(const QString& path) {
    // The visited folder opened as a folder is one.
    if (isVisitedFolder(path)) {
        return true;
    }
    struct stat st;
    return statPath(path, &st) && S_ISDIR(st.st_mode);
}

bool NativeFileSystem::isExistingFile(const QString& path) {
    struct stat st;
    QStringView name;
    if (inVisitedFolder(path, &name)) {
        // A regular file of the listing that has just run exists; links and entries of other
        // types are looked up.
        if (listedAsRegularFile(name)) {
            return true;
        }
        if (visitHandle() >= 0) {
            return ::fstatat(visitHandle_.get(), name.toUtf8().constData(), &st, 0) == 0 &&
                   S_ISREG(st.st_mode);
        }
    }
    // Only regular files: a FIFO, socket or device would keep the converter waiting.
    return statPath(path, &st) && S_ISREG(st.st_mode);
}

bool NativeFileSystem::pathExists(const QString& path) {
    struct stat st;
    return statPath(path, &st);
}

bool NativeFileSystem::isPlainHiddenFile(const QString& path) {
    // Only a name beginning with a dot can carry the hidden bit, so most files need no query.
    return hasDotName(path) && FileSystem::isPlainHiddenFile(path);
}

bool NativeFileSystem::inVisitedFolder(const QString& path, QStringView* name) const {
    const qsizetype prefix = visitPrefix_.size();
    if (prefix == 0 || path.size() <= prefix) {
        return false;
    }
    // Asked several times for every file of a scan: compared character by character, the
    // folder part first.
    const QChar* text = path.constData();
    if (std::memcmp(text, visitPrefix_.constData(), static_cast<size_t>(prefix) * sizeof(QChar)) !=
        0) {
        return false;
    }
    for (qsizetype i = prefix; i < path.size(); ++i) {
        if (text[i] == u'/') {
            return false;
        }
    }
    *name = QStringView(path).sliced(prefix);
    return true;
}

bool NativeFileSystem::listedAsRegularFile(QStringView name) {
    // Callers go through a listing in its order, asking once or several times about each
    // name, so the name is nearly always the one last found or a few places after it. The
    // search starts there and wraps round once for other orders.
    // Read through a const view: the names are shared with the listing handed out, and a
    // non-const access would copy them all.
    const QStringList& names = listedNames_;
    const qsizetype count = names.size();
    qsizetype i = listedCursor_;
    for (qsizetype step = 0; step < count; ++step) {
        const QString& listed = names[i];
        if (listed.size() == name.size() &&
            std::memcmp(listed.constData(), name.data(),
                        static_cast<size_t>(name.size()) * sizeof(QChar)) == 0) {
            listedCursor_ = i;
            return listedRegular_[static_cast<size_t>(i)];
        }
        if (++i == count) {
            i = 0;
        }
    }
    return false;
}

void NativeFileSystem::beginFolderVisit(const QString& folder) {
    endFolderVisit();
    if (folder.endsWith(u'/')) {
        visitPrefix_ = folder;
    }
}

int NativeFileSystem::visitHandle() {
    if (!visitOpened_ && !visitPrefix_.isEmpty()) {
        visitOpened_ = true;
        // Opened for reading, the handle also serves the folder's listing; a folder that may
        // be entered but not read is still good for looking up its entries.
        const QByteArray encoded = QFile::encodeName(visitPrefix_);
        visitHandle_.reset(::open(encoded.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        visitReadable_ = visitHandle_.isOpen();
        if (!visitReadable_) {
            visitHandle_.reset(::open(encoded.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
        }
        visitAtStart_ = visitReadable_;
    }
    return visitHandle_.get();
}

bool NativeFileSystem::isVisitedFolder(const QString& path) {
    return !visitPrefix_.isEmpty() && path == visitPrefix_ && visitHandle() >= 0;
}

void NativeFileSystem::endFolderVisit() {
    visitHandle_.reset();
    visitOpened_ = false;
    visitReadable_ = false;
    visitAtStart_ = false;
    visitPrefix_.clear();
    listedNames_.clear();
    listedRegular_.clear();
    listedCursor_ = 0;
}

void NativeFileSystem::beginTreeScan() {
    if (treeScans_++ == 0) {
        keptListings_ = std::make_unique<KeptListings>();
    }
}

void NativeFileSystem::endTreeScan() {
    if (treeScans_ > 0 && --treeScans_ == 0) {
        keptListings_.reset();
    }
}

NativeFileSystem::NativeFileSystem() = default;

NativeFileSystem::~NativeFileSystem() {
    endFolderVisit();
}
