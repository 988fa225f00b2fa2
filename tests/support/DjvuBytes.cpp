// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/DjvuBytes.h"

namespace djvubytes {

namespace {

QByteArray bigEndian(quint32 value, int bytes) {
    QByteArray out;
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out += static_cast<char>((value >> shift) & 0xff);
    }
    return out;
}

}  // namespace

QByteArray chunk(const QByteArray& name, const QByteArray& data) {
    QByteArray out = name + bigEndian(static_cast<quint32>(data.size()), 4) + data;
    if (data.size() % 2 == 1) {
        out += '\0';
    }
    return out;
}

QByteArray form(const QByteArray& type, const QByteArray& chunks) {
    // A form's length leaves out the pad byte of its last chunk.
    QByteArray body = type + chunks;
    return chunk("FORM", body).left(8 + body.size());
}

QByteArray file(const QByteArray& formBytes) {
    return "AT&T" + formBytes;
}

QByteArray pageForm(const QByteArray& moreChunks) {
    // 1x1 pixels, version 24, 300 dpi, gamma 2.2, upright.
    const QByteArray info("\0\1\0\1\x18\0\x2c\x01\x16\x01", 10);
    return form("DJVU", chunk("INFO", info) + moreChunks);
}

QByteArray page() {
    return file(pageForm());
}

QByteArray bundled(int pages, qint64 offsetShift) {
    QList<QByteArray> components;
    for (int i = 0; i < pages; ++i) {
        components << pageForm(chunk("TXTz", QByteArray(3 + i, 'x')));
    }
    // The directory: bundled, version 1; the count; one offset for each component. (The
    // compressed names that follow in a real directory are left out.)
    const int directorySize = 3 + 4 * pages;
    qint64 offset = 4 + 12 + 8 + directorySize + directorySize % 2;
    QByteArray directory = QByteArray(1, '\x81') + bigEndian(static_cast<quint32>(pages), 2);
    QByteArray body;
    for (int i = 0; i < pages; ++i) {
        const qint64 shift = i == pages - 1 ? offsetShift : 0;
        directory += bigEndian(static_cast<quint32>(offset + shift), 4);
        QByteArray padded = components[i];
        if (padded.size() % 2 == 1) {
            padded += '\0';
        }
        body += padded;
        offset += padded.size();
    }
    return file(form("DJVM", chunk("DIRM", directory) + body));
}

}  // namespace djvubytes
