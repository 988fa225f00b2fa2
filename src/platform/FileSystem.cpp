#include "platform/FileSystem.h"

#include "app/ErrorReport.h"

#include <QFile>

#ifdef Q_OS_WIN
#include <QDir>

#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

bool FileSystem::isFolder(const QString& path) {
    const int word = attributes(path);
    return word >= 0 && (word & FileAttribute::Folder) != 0;
}

bool FileSystem::isExistingFile(const QString& path) {
    const int word = attributes(path);
    return word >= 0 && (word & FileAttribute::Folder) == 0;
}

bool FileSystem::pathExists(const QString& path) {
    return attributes(path) >= 0;
}

bool FileSystem::isPlainHiddenFile(const QString& path) {
    return attributes(path) == (FileAttribute::Hidden | FileAttribute::Archive);
}

FileSystem& FileSystem::native() {
    static NativeFileSystem instance;
    return instance;
}

#ifndef Q_OS_WIN

namespace {

// True when the last name of the path (trailing separators ignored) begins with a dot and
// is not "." or "..".
bool hasDotName(QStringView path) {
    while (path.size() > 1 && path.endsWith(u'/')) {
        path.chop(1);
    }
    const QStringView name = path.mid(path.lastIndexOf(u'/') + 1);
    return name.startsWith(u'.') && name != u"." && name != u"..";
}

bool statPath(const QString& path, struct stat* st) {
    return !path.isEmpty() && ::stat(QFile::encodeName(path).constData(), st) == 0;
}

[[noreturn]] void raiseListingError(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
            raiseError(ErrorNumber::PermissionDenied);
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            raiseError(ErrorNumber::PathNotFound);
        case EIO:
            raiseError(57);
        default:
            raiseError(75);
    }
}

}  // namespace

int NativeFileSystem::attributes(const QString& path) {
    if (path.isEmpty()) {
        return -1;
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

QStringList NativeFileSystem::listNames(const QString& folder, EntryKind kind) {
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        raiseListingError(errno);
    }
    const int fd = ::dirfd(dir);
    const bool wantFolders = kind == EntryKind::Folders;
    QStringList names;
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(dir);
        if (!entry) {
            break;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) {
            continue;
        }
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            isFolder = ::fstatat(fd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
        }
        if (isFolder == wantFolders) {
            names.append(QFile::decodeName(name));
        }
    }
    const int error = errno;
    ::closedir(dir);
    if (error != 0) {
        raiseListingError(error);
    }
    return names;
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
    if (!statPath(folder, &st)) {
        return std::nullopt;
    }
    return FolderIdentity{static_cast<std::uint64_t>(st.st_dev),
                          static_cast<std::uint64_t>(st.st_ino)};
}

bool NativeFileSystem::isFolder(const QString& path) {
    struct stat st;
    return statPath(path, &st) && S_ISDIR(st.st_mode);
}

bool NativeFileSystem::isExistingFile(const QString& path) {
    struct stat st;
    const qsizetype prefix = visitPrefix_.size();
    if (visitHandle_ >= 0 && path.size() > prefix && path.startsWith(visitPrefix_) &&
        path.indexOf(u'/', prefix) < 0) {
        const QByteArray name = QStringView(path).mid(prefix).toUtf8();
        return ::fstatat(visitHandle_, name.constData(), &st, 0) == 0 && !S_ISDIR(st.st_mode);
    }
    return statPath(path, &st) && !S_ISDIR(st.st_mode);
}

bool NativeFileSystem::pathExists(const QString& path) {
    struct stat st;
    return statPath(path, &st);
}

bool NativeFileSystem::isPlainHiddenFile(const QString& path) {
    // Only a name beginning with a dot can carry the hidden bit, so most files need no query.
    return hasDotName(path) && FileSystem::isPlainHiddenFile(path);
}

void NativeFileSystem::beginFolderVisit(const QString& folder) {
    endFolderVisit();
    if (!folder.endsWith(u'/')) {
        return;
    }
    visitHandle_ = ::open(QFile::encodeName(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (visitHandle_ >= 0) {
        visitPrefix_ = folder;
    }
}

void NativeFileSystem::endFolderVisit() {
    if (visitHandle_ >= 0) {
        ::close(visitHandle_);
    }
    visitHandle_ = -1;
    visitPrefix_.clear();
}

NativeFileSystem::~NativeFileSystem() {
    endFolderVisit();
}

#else  // Q_OS_WIN

namespace {

std::wstring nativePath(const QString& path) {
    return path.toStdWString();
}

constexpr DWORD kReportedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                      FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY |
                                      FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_REPARSE_POINT |
                                      FILE_ATTRIBUTE_COMPRESSED;

}  // namespace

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

QStringList NativeFileSystem::listNames(const QString& folder, EntryKind kind) {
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
        switch (::GetLastError()) {
            case ERROR_FILE_NOT_FOUND:
                return names;  // an empty drive root
            case ERROR_ACCESS_DENIED:
                raiseError(ErrorNumber::PermissionDenied);
            case ERROR_PATH_NOT_FOUND:
            case ERROR_DIRECTORY:
            case ERROR_INVALID_NAME:
                raiseError(ErrorNumber::PathNotFound);
            default:
                raiseError(75);
        }
    }
    const bool wantFolders = kind == EntryKind::Folders;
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
    return names;
}

bool NativeFileSystem::isRoot(const QString& folder) {
    return QDir(folder).isRoot();
}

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

bool NativeFileSystem::pathExists(const QString& path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return !path.isEmpty() &&
           ::GetFileAttributesExW(nativePath(path).c_str(), GetFileExInfoStandard, &data) != 0;
}

bool NativeFileSystem::isPlainHiddenFile(const QString& path) {
    return FileSystem::isPlainHiddenFile(path);
}

void NativeFileSystem::beginFolderVisit(const QString&) {}

void NativeFileSystem::endFolderVisit() {}

NativeFileSystem::~NativeFileSystem() = default;

#endif
