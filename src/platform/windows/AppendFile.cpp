// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AppendFile.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>

// Returns the device and inode pair that _wstat64 reports for the path, or nothing for an empty
// path or a failed stat.
std::optional<FileIdentity> fileIdentity(const QString& path) {
    struct _stat64 st {};
    if (path.isEmpty() || ::_wstat64(reinterpret_cast<const wchar_t*>(path.utf16()), &st) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
}

// Builds the same device and inode pair as fileIdentity, but from an open descriptor, so the two
// results can be compared field by field.
std::optional<FileIdentity> openFileIdentity(int fd) {
    struct _stat64 st {};
    if (::_fstat64(fd, &st) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
}

// _O_APPEND sends every write to the current end, _O_CREAT makes a missing file readable and
// writable, _O_BINARY keeps bytes untranslated, and _O_NOINHERIT keeps started processes from
// inheriting the descriptor.
Outcome<FileDescriptor> openRegularFileForAppending(const QString& path) {
    FileDescriptor file(::_wopen(reinterpret_cast<const wchar_t*>(path.utf16()),
                                 _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT,
                                 _S_IREAD | _S_IWRITE));
    if (!file.isOpen()) {
        return failureFromErrno(errno);
    }
    struct _stat64 st {};
    // The check runs on the opened descriptor, so it judges what was actually opened; anything
    // without the regular-file bit is refused.
    if (::_fstat64(file.get(), &st) != 0 || (st.st_mode & _S_IFREG) == 0) {
        return notTrusted(QStringLiteral("not a regular file"));
    }
    return file;
}

// A single _write call; a short write counts as a failure, e.g. 40 of 100 bytes written gives EIO,
// because errno is set only when _write returns -1.
Outcome<void> writeAll(int fd, const QByteArray& bytes) {
    const int written = ::_write(fd, bytes.constData(), static_cast<unsigned>(bytes.size()));
    if (written == bytes.size()) {
        return {};
    }
    return failureFromErrno(written < 0 ? errno : EIO);
}

// True only when every byte is accepted and the flush then succeeds.
bool writeToStream(std::FILE* stream, const QByteArray& bytes) {
    return std::fwrite(bytes.constData(), 1, bytes.size(), stream) ==
               static_cast<size_t>(bytes.size()) &&
           std::fflush(stream) == 0;
}
