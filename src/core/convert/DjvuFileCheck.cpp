// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/DjvuFileCheck.h"

#include <QFile>
#include <QFileInfo>

namespace {

constexpr int kHeaderSize = 16;
constexpr qint64 kBytesBeforeForm = 12;  // "AT&T", "FORM" and the length field

quint32 bigEndian32(const QByteArray& bytes, int at) {
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

}  // namespace

bool isCompleteDjvuHeader(const QByteArray& head, qint64 fileSize) {
    if (head.size() < kHeaderSize || !head.startsWith("AT&TFORM")) {
        return false;
    }
    const QByteArray formType = head.mid(12, 4);
    if (formType != "DJVU" && formType != "DJVM") {
        return false;
    }
    const qint64 length = bigEndian32(head, 8);
    const qint64 formBytes = fileSize - kBytesBeforeForm;
    return formBytes == length || (length % 2 == 1 && formBytes == length + 1);
}

bool isCompleteDjvuFile(const QString& path) {
    // Only a regular file is opened: opening a FIFO of that name would wait for a writer.
    if (!QFileInfo(path).isFile()) {
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    return isCompleteDjvuHeader(file.read(kHeaderSize), file.size());
}
