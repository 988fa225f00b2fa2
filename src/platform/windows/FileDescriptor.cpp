// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileDescriptor.h"

#include <QFileInfo>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <stdio.h>

// Closes any descriptor already held (-1 means none) before taking the new one, so the object owns
// at most one at a time.
void FileDescriptor::reset(int fd) {
    if (fd_ >= 0) {
        ::_close(fd_);
    }
    fd_ = fd;
}

// Seeks to the offset, then reads until length bytes arrive or end of file. It returns the count
// read, which can be short at the end, or -1 when closed, given negative arguments, or on any seek
// or read error. It moves the descriptor's file position.
qint64 FileDescriptor::readAt(qint64 offset, char* buffer, qint64 length) const {
    if (fd_ < 0 || offset < 0 || length < 0 || _lseeki64(fd_, offset, SEEK_SET) < 0) {
        return -1;
    }
    qint64 done = 0;
    while (done < length) {
        // _read takes an unsigned count and returns an int, so each part is capped at 1 GiB; a 3
        // GiB request is read in three parts.
        const int part = static_cast<int>(qMin<qint64>(length - done, 1 << 30));
        const int got = _read(fd_, buffer + done, static_cast<unsigned>(part));
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        done += got;
    }
    return done;
}

// Windows has no FIFOs in the file system: a plain file that opens is a regular file.
FileDescriptor openForReading(const QString& path, bool followLink) {
    const QFileInfo info(path);
    // Refuses folders and missing paths, and also a link itself when followLink is false.
    if (!info.isFile() || (!followLink && info.isSymLink())) {
        return FileDescriptor();
    }
    int fd = -1;
    // _SH_DENYNO lets other processes keep reading and writing the file while it is open here.
    if (_wsopen_s(&fd, reinterpret_cast<const wchar_t*>(path.utf16()), _O_RDONLY | _O_BINARY,
                  _SH_DENYNO, 0) != 0) {
        return FileDescriptor();
    }
    return FileDescriptor(fd);
}
