// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/AppendFile.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace {

QString errorText(int number) {
    return QString::fromLocal8Bit(std::strerror(number));
}

}  // namespace

std::optional<FileIdentity> fileIdentity(const QString& path) {
    struct _stat64 st {};
    if (path.isEmpty() || ::_wstat64(reinterpret_cast<const wchar_t*>(path.utf16()), &st) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
}

std::optional<FileIdentity> openFileIdentity(int fd) {
    struct _stat64 st {};
    if (::_fstat64(fd, &st) != 0) {
        return std::nullopt;
    }
    return FileIdentity{static_cast<std::uint64_t>(st.st_dev),
                        static_cast<std::uint64_t>(st.st_ino)};
}

int openRegularFileForAppending(const QString& path, QString* error) {
    const int fd =
        ::_wopen(reinterpret_cast<const wchar_t*>(path.utf16()),
                 _O_WRONLY | _O_APPEND | _O_CREAT | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (fd < 0) {
        *error = errorText(errno);
        return -1;
    }
    struct _stat64 st {};
    if (::_fstat64(fd, &st) != 0 || (st.st_mode & _S_IFREG) == 0) {
        *error = QStringLiteral("not a regular file");
        ::_close(fd);
        return -1;
    }
    return fd;
}

void closeFile(int fd) {
    if (fd >= 0) {
        ::_close(fd);
    }
}

bool writeAll(int fd, const QByteArray& bytes, QString* error) {
    const int written = ::_write(fd, bytes.constData(), static_cast<unsigned>(bytes.size()));
    if (written == bytes.size()) {
        return true;
    }
    if (error) {
        *error = errorText(errno);
    }
    return false;
}

bool writeToStream(std::FILE* stream, const QByteArray& bytes) {
    return std::fwrite(bytes.constData(), 1, bytes.size(), stream) ==
               static_cast<size_t>(bytes.size()) &&
           std::fflush(stream) == 0;
}
