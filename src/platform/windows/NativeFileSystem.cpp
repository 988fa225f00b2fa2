// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileSystem.h"

#include <QDir>
#include <QFile>

#include <windows.h>

// Windows keeps no listings for a second use: a folder's files are listed afresh.
class KeptListings {};

namespace {

// Converts to a wide string only; separators are passed through unchanged.
std::wstring nativePath(const QString& path) {
    return path.toStdWString();
}

// Only these attribute bits reach callers of attributes(); every other bit of the word is dropped.
constexpr DWORD kReportedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT |
                                      FILE_ATTRIBUTE_COMPRESSED;

}  // namespace

// Returns the masked attribute word, e.g. a read-only hidden file gives 0x3, or -1 for an empty
// path or unreadable attributes.
int NativeFileSystem::attributes(const QString& path) {
    if (path.isEmpty()) {
        return -1;
    }
    const DWORD word = ::GetFileAttributesW(nativePath(path).c_str());
    if (word == INVALID_FILE_ATTRIBUTES) {
        return -1;
    }
    return static_cast<int>(word & kReportedAttributes);
}

// Builds a search pattern from the folder: "C:\data" becomes "C:\data\*", while "C:\" only gains
// "*". The listing then keeps either the folders or everything else, depending on kind.
FolderListing NativeFileSystem::listNames(const QString& folder, EntryKind kind) {
    QString pattern = folder;
    if (!pattern.endsWith(u'\\')) {
        pattern += u'\\';
    }
    pattern += u'*';
    WIN32_FIND_DATAW data;
    HANDLE search = ::FindFirstFileExW(nativePath(pattern).c_str(), FindExInfoBasic, &data,
                                       FindExSearchNameMatch, nullptr, 0);
    QStringList names;
    if (search == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        // Only this error counts as an empty listing; every other error becomes the failure
        // returned.
        if (error == ERROR_FILE_NOT_FOUND) {
            return FolderListing(names);  // an empty drive root
        }
        return failureFromWindowsError(error);
    }
    const bool wantFolders = kind == EntryKind::Folders;
    // A do-while, because FindFirstFileExW has already filled in the first entry; the loop stops
    // at the first FindNextFileW that fails, whatever the reason.
    do {
        const QString name = QString::fromWCharArray(data.cFileName);
        if (name == QStringLiteral(".") || name == QStringLiteral("..")) {
            continue;
        }
        const bool isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (isFolder == wantFolders) {
            names.append(name);
        }
    } while (::FindNextFileW(search, &data));
    ::FindClose(search);
    return FolderListing(std::move(names));
}

// Returns nothing when the entry can be opened for reading attributes, else the failure of that
// open; an empty path is reported as not found. FILE_FLAG_BACKUP_SEMANTICS is what lets a folder
// be opened at all.
std::optional<SystemFailure> NativeFileSystem::unreachableReason(const QString& path) {
    if (path.isEmpty()) {
        return failureFromWindowsError(ERROR_FILE_NOT_FOUND);
    }
    // Opening the entry (not only reading its attributes) follows a symbolic link to its end.
    const HANDLE handle =
        ::CreateFileW(nativePath(path).c_str(), FILE_READ_ATTRIBUTES,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return failureFromWindowsError(::GetLastError());
    }
    ::CloseHandle(handle);
    return std::nullopt;
}

bool NativeFileSystem::isRoot(const QString& folder) {
    return QDir(folder).isRoot();
}

// Identifies a folder by volume serial plus the 64-bit file index joined from its halves, e.g.
// high 1 and low 2 give 0x100000002. Access 0 needs no read right.
std::optional<FolderIdentity> NativeFileSystem::folderIdentity(const QString& folder) {
    HANDLE handle = ::CreateFileW(nativePath(folder).c_str(), 0,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION info;
    const BOOL ok = ::GetFileInformationByHandle(handle, &info);
    ::CloseHandle(handle);
    if (!ok) {
        return std::nullopt;
    }
    return FolderIdentity{
        info.dwVolumeSerialNumber,
        (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

bool NativeFileSystem::isFolder(const QString& path) {
    return FileSystem::isFolder(path);
}

// True when the open succeeds. Deleting is not among the shared modes, so a file already open for
// deletion elsewhere can fail here.
bool NativeFileSystem::isExistingFile(const QString& path) {
    // Opening for no access asks only for the right to read attributes; a folder cannot be
    // opened this way.
    HANDLE handle =
        ::CreateFileW(nativePath(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_NO_BUFFERING | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    ::CloseHandle(handle);
    return true;
}

// True for any entry whose attributes can be read, folder or file; an empty path is false without
// a system call.
bool NativeFileSystem::pathExists(const QString& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return !path.isEmpty() &&
           ::GetFileAttributesExW(nativePath(path).c_str(), GetFileExInfoStandard, &data) != 0;
}

bool NativeFileSystem::isPlainHiddenFile(const QString& path) {
    return FileSystem::isPlainHiddenFile(path);
}

// The visit and scan brackets do nothing here, since listNames lists every folder afresh.
void NativeFileSystem::beginFolderVisit(const QString&) {}

void NativeFileSystem::endFolderVisit() {}

void NativeFileSystem::beginTreeScan() {}

void NativeFileSystem::endTreeScan() {}

NativeFileSystem::NativeFileSystem() = default;

NativeFileSystem::~NativeFileSystem() = default;
