// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

// Windows has no FIFOs in the file system: a plain file that opens is a regular file.
RegularFile::RegularFile(const QString& path) : path_(path) {
    if (!QFileInfo(path).isFile()) {
        return;
    }
    int fd = -1;
    if (_wsopen_s(&fd, reinterpret_cast<const wchar_t*>(path.utf16()), _O_RDONLY | _O_BINARY,
                  _SH_DENYNO, 0) != 0) {
        return;
    }
    file_.reset(fd);
    size_ = _filelengthi64(fd);
}

qint64 RegularFile::readAt(qint64 offset, char* buffer, qint64 length) const {
    if (!file_.isOpen() || offset < 0 || length < 0 ||
        _lseeki64(file_.get(), offset, SEEK_SET) < 0) {
        return -1;
    }
    qint64 done = 0;
    while (done < length) {
        const int part = static_cast<int>(qMin<qint64>(length - done, 1 << 30));
        const int got = _read(file_.get(), buffer + done, static_cast<unsigned>(part));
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

QString RegularFile::pathOfOpenFile() const {
    return file_.isOpen() ? path_ : QString();
}
