// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/RegularFile.h"

#include <io.h>

// Windows has no FIFOs in the file system: a plain file that opens is a regular file.
RegularFile::RegularFile(const QString& path) : path_(path), file_(openForReading(path, true)) {
    if (file_.isOpen()) {
        size_ = _filelengthi64(file_.get());
    }
}

qint64 RegularFile::readAt(qint64 offset, char* buffer, qint64 length) const {
    return file_.readAt(offset, buffer, length);
}

QString RegularFile::pathOfOpenFile() const {
    return file_.isOpen() ? path_ : QString();
}
