// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileDescriptor.h"
#include "platform/Outcome.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// Bits of a path's attribute word, with the values of the Windows attribute word. On Linux
// they are derived from the file's type, its name and the user's rights (see attributes()).
namespace FileAttribute {
constexpr int ReadOnly = 1;
constexpr int Hidden = 2;
constexpr int System = 4;
constexpr int Folder = 16;
constexpr int Archive = 32;
constexpr int Link = 1024;
}  // namespace FileAttribute

// What a folder physically is, whatever path leads to it: two paths with the same identity
// are the same folder (for example a folder and a symbolic link to it).
struct FolderIdentity {
    std::uint64_t device = 0;
    std::uint64_t node = 0;

    bool operator==(const FolderIdentity& other) const {
        return device == other.device && node == other.node;
    }
};

struct FolderIdentityHash {
    std::size_t operator()(const FolderIdentity& id) const {
        return std::hash<std::uint64_t>()(id.device * 0x9E3779B97F4A7C15ull ^ id.node);
    }
};

// The names of a folder's entries, or why they could not be listed.
using FolderListing = Outcome<QStringList>;

// The file-system queries of the file tests and the folder scan. The native implementation
// talks to the operating system; tests derive from it to fake attributes or failures.
class FileSystem {
public:
    enum class EntryKind { Files, Folders };

    virtual ~FileSystem() = default;

    // The attribute word of a path, or -1 when it cannot be read (missing path, no rights
    // on a folder above it, ...).
    virtual int attributes(const QString& path) = 0;

    // The names of a folder's entries of one kind, in the order the system lists them.
    // Files are every entry that is not a folder, hidden ones included; folders exclude
    // "." and "..". A symbolic link counts as what it points to. A folder that cannot be
    // listed gives its failure instead: AccessDenied when it may not be read, NotFound when
    // it does not exist or is not a folder, DeviceError for a device error, Other else.
    virtual FolderListing listNames(const QString& folder, EntryKind kind) = 0;

    // True when the folder is the root of its file system (a drive root on Windows).
    virtual bool isRoot(const QString& folder) = 0;

    // The identity of the folder a path leads to; nothing when it cannot be read.
    virtual std::optional<FolderIdentity> folderIdentity(const QString& folder) = 0;

    // Why the path leads to no entry, following symbolic links to their end (a link whose
    // target is missing leads to none): NotFound with the system's "No such file or
    // directory", AccessDenied when a folder on the way may not be searched, and so on.
    // Nothing when the path leads to an entry. Asked once, so the answer may be outdated
    // by the time the entry is used.
    virtual std::optional<SystemFailure> unreachableReason(const QString& path) = 0;

    // True when the path leads to a folder; never fails.
    virtual bool isFolder(const QString& path);

    // True when the path leads to an existing entry that is not a folder and whose
    // attributes can be read. On Linux only a regular file (or a link to one) counts: a
    // FIFO, socket or device is no file to convert.
    virtual bool isExistingFile(const QString& path);

    // True when the path's modification time can be read (an existing file or folder).
    virtual bool pathExists(const QString& path);

    // True when the attribute word is exactly hidden + archive (34).
    virtual bool isPlainHiddenFile(const QString& path);

    // A hint that the queries that follow are mostly about `folder` (a path ending with the
    // separator) and its entries, until endFolderVisit(). An implementation may keep the
    // folder open meanwhile and answer from the folder it opened: questions about the folder
    // under exactly this text, and about its entries, are then about that one folder even
    // if another takes its place. It may answer isExistingFile(), attributes() and
    // isPlainHiddenFile() for a name of the folder's latest file listing (listNames with
    // exactly this folder text) from what that listing told about the entry. Nothing is
    // kept beyond the visit. A new visit replaces the one before.
    virtual void beginFolderVisit(const QString& /*folder*/) {}
    virtual void endFolderVisit() {}

    // A hint that a scan of a folder tree runs until endTreeScan(): the folders whose
    // sub-folders it lists are listed again later, with the same folder text, for their
    // files. An implementation may keep what the first listing read and give the second
    // listing from it when it can tell that the folder has not changed in between; the
    // listing is then the one a fresh look would give. Nothing is kept beyond the scan.
    // Scans may nest; the outermost one ends the hint.
    virtual void beginTreeScan() {}
    virtual void endTreeScan() {}

    // The file system of the machine the program runs on.
    static FileSystem& native();
};

// Keeps a folder visit open for the lifetime of the object.
class FolderVisit {
public:
    FolderVisit(FileSystem& fs, const QString& folder) : fs_(fs) { fs_.beginFolderVisit(folder); }
    ~FolderVisit() { fs_.endFolderVisit(); }
    FolderVisit(const FolderVisit&) = delete;
    FolderVisit& operator=(const FolderVisit&) = delete;

private:
    FileSystem& fs_;
};

// Keeps a tree-scan hint for the lifetime of the object.
class TreeScan {
public:
    explicit TreeScan(FileSystem& fs) : fs_(fs) { fs_.beginTreeScan(); }
    ~TreeScan() { fs_.endTreeScan(); }
    TreeScan(const TreeScan&) = delete;
    TreeScan& operator=(const TreeScan&) = delete;

private:
    FileSystem& fs_;
};

// Listings kept during a tree scan (Unix; see platform/unix/KeptListings.h).
class KeptListings;

// The operating system's file system. Not final: tests derive from it to change answers
// for chosen paths and keep the real ones for all others.
//
// On Unix a visited folder is opened once, the first time a question needs it: for reading,
// or only for looking up entries when it may be entered but not read; a link in its place
// is followed, as the path would be. Other users, programs and machines may change it while
// the visit lasts: the answers about the folder itself (isFolder, attributes, listNames) and
// about its entries come from the folder opened, so a folder, link or mount put in its
// place meanwhile is not seen before the next visit. Entries are looked up relative to it
// and their links followed as along the path; FIFOs and devices among them are looked at,
// never opened. A path that is no folder (a file, a FIFO, nothing) cannot be opened as one
// and is answered along the path, as without a visit. Listings kept during a tree scan are
// described in platform/unix/KeptListings.h.
class NativeFileSystem : public FileSystem {
public:
    NativeFileSystem();
    NativeFileSystem(const NativeFileSystem&) = delete;
    NativeFileSystem& operator=(const NativeFileSystem&) = delete;
    int attributes(const QString& path) override;
    FolderListing listNames(const QString& folder, EntryKind kind) override;
    bool isRoot(const QString& folder) override;
    std::optional<FolderIdentity> folderIdentity(const QString& folder) override;
    std::optional<SystemFailure> unreachableReason(const QString& path) override;
    bool isFolder(const QString& path) override;
    bool isExistingFile(const QString& path) override;
    bool pathExists(const QString& path) override;
    bool isPlainHiddenFile(const QString& path) override;
    void beginFolderVisit(const QString& folder) override;
    void endFolderVisit() override;
    void beginTreeScan() override;
    void endTreeScan() override;
    ~NativeFileSystem() override;

private:
    // True when `path` is a name directly inside the visited folder; `name` is then set.
    bool inVisitedFolder(const QString& path, QStringView* name) const;
    // True when `name` came as a regular file (not a link) in the visited folder's latest
    // file listing, under a name that leads back to it.
    bool listedAsRegularFile(QStringView name);
    // The visited folder's handle, opened the first time it is needed; -1 when the folder
    // cannot be opened.
    int visitHandle();
    // True when `path` is exactly the visited folder's text and the folder is open.
    bool isVisitedFolder(const QString& path);
    // The names of a listing, remembered as the visited folder's latest file listing when
    // `remember` is set (with whether each came as a regular file).
    FolderListing namesListed(QStringList names, std::vector<bool> regular, bool remember);

    // The visited folder (its text, or empty) and, once a question needs it, the folder
    // open, so that its entries are looked up from there rather than along the whole path.
    QString visitPrefix_;
    FileDescriptor visitHandle_;
    bool visitOpened_ = false;    // the folder has been opened, or tried
    bool visitReadable_ = false;  // the handle can also list the folder
    bool visitAtStart_ = false;   // nothing has been read from the handle yet
    // The listings of the tree scans under way (how many), kept for their second use.
    int treeScans_ = 0;
    std::unique_ptr<KeptListings> keptListings_;
    // The visited folder's latest file listing: the names, whether each was a regular file,
    // and where the last lookup found its name (callers ask in listing order).
    QStringList listedNames_;
    std::vector<bool> listedRegular_;
    qsizetype listedCursor_ = 0;
};
