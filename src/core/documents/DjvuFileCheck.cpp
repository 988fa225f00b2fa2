// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/documents/DjvuFileCheck.h"

#include "platform/RegularFile.h"

#include <QList>
#include <QSet>

namespace {

// The header is "AT&T", "FORM", the 4-byte length and the 4-byte form type, 16 bytes in all.
constexpr int kHeaderSize = 16;
constexpr qint64 kBytesBeforeForm = 12;  // "AT&T", "FORM" and the length field
constexpr qint64 kChunkHeader = 8;       // name and length
constexpr int kMaxDepth = 2;             // a document and its components, nothing deeper
constexpr qint64 kMinInfoBytes = 5;      // width, height and version
// Reads of up to this size are served from one cached window of the file. Longer reads go straight
// to the reader.
constexpr qint64 kWindowBytes = 64 * 1024;

// Reads exactly four bytes, most significant first. For example, the bytes 00 00 03 E9 give 1001.
quint32 bigEndian32(const char* bytes) {
    quint32 value = 0;
    for (int i = 0; i < 4; ++i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    }
    return value;
}

// A byte outside 0x20 to 0x7e fails the test. This holds whether char is signed or not: a high
// byte is either negative or above 0x7e.
bool isChunkName(const char* name) {
    for (int i = 0; i < 4; ++i) {
        if (name[i] < 0x20 || name[i] > 0x7e) {
            return false;
        }
    }
    return true;
}

// Walks the chunks of a DjVu form, reading the file through a window so that a document
// of many small chunks costs few reads.
class StructureWalk {
public:
    // Keeps a reference to `read`, so the walk must not outlive the ReadAt it was given.
    // checkDjvuStructure uses it only within one call.
    StructureWalk(qint64 size, const ReadAt& read) : size_(size), read_(read) {}

    DjvuCheck run() {
        // A file shorter than 16 bytes is read whole, so a short file can still be told apart as a
        // cut form or as no form.
        QByteArray head(static_cast<qsizetype>(qMin<qint64>(kHeaderSize, size_)), '\0');
        if (!bytesAt(0, head.size(), head.data())) {
            return {DjvuFault::Unreadable, 0};
        }
        if (head.size() < kHeaderSize) {  // a form cut in its header, or no form at all
            // At least "AT&TFORM" is present but the header is cut: the file counts as a DjVu form
            // of the wrong length.
            return {head.size() >= 8 && head.startsWith("AT&TFORM") ? DjvuFault::WrongLength
                                                                    : DjvuFault::NotDjvu,
                    0};
        }
        if (!head.startsWith("AT&TFORM") ||
            (head.mid(12, 4) != "DJVU" && head.mid(12, 4) != "DJVM")) {
            return {DjvuFault::NotDjvu, 0};
        }
        // The length is checked before any chunk is walked, so a cut or extended file fails with
        // WrongLength and not with a chunk fault.
        if (!isCompleteDjvuHeader(head, size_)) {
            return {DjvuFault::WrongLength, 0};
        }
        // The form ends 12 bytes after the length field's value. For example, a length of 1001
        // gives an end at 1013, so a trailing pad byte is never walked as a chunk.
        const qint64 formEnd = kBytesBeforeForm + bigEndian32(head.constData() + 8);
        const QByteArray type = head.mid(12, 4);
        const DjvuFault fault = walkForm(kHeaderSize, formEnd, type, 1);
        if (fault != DjvuFault::None) {
            return {fault, 0};
        }
        // A single-page document has exactly one page once its form is sound. A bundled one still
        // needs its directory checked against the components found.
        if (type == "DJVU") {
            return {DjvuFault::None, 1};
        }
        return checkComponents();
    }

private:
    // True when all `length` bytes at `offset` could be read into `out`.
    bool bytesAt(qint64 offset, qint64 length, char* out) {
        // Any request reaching beyond the file's size fails before reading. This lets callers tell
        // a short read apart from a range that is out of bounds.
        if (offset < 0 || offset + length > size_) {
            return false;
        }
        if (length > kWindowBytes) {
            return read_(offset, out, length) == length;
        }
        // The window is refilled only when the request does not lie wholly inside the bytes
        // already cached.
        if (offset < windowStart_ || offset + length > windowStart_ + window_.size()) {
            window_.resize(static_cast<qsizetype>(qMin(kWindowBytes, size_ - offset)));
            const qint64 got = read_(offset, window_.data(), window_.size());
            // A short read clears the window. This stops a later request from being served from a
            // partly filled buffer.
            if (got < length) {
                window_.clear();
                windowStart_ = -1;
                return false;
            }
            window_.resize(static_cast<qsizetype>(got));
            windowStart_ = offset;
        }
        // The offset inside the window is the file offset minus windowStart_.
        std::copy_n(window_.constData() + (offset - windowStart_), length, out);
        return true;
    }

    // The chunks from `begin` to `end`, the body of a form of type `type`.
    DjvuFault walkForm(qint64 begin, qint64 end, const QByteArray& type, int depth) {
        qint64 at = begin;
        bool first = true;
        while (at < end) {
            char header[kChunkHeader];
            // Fewer than 8 bytes are left before the form ends, so no whole chunk header fits.
            if (end - at < kChunkHeader) {
                return DjvuFault::BadChunk;
            }
            if (!bytesAt(at, kChunkHeader, header)) {
                return DjvuFault::Unreadable;
            }
            if (!isChunkName(header)) {
                return DjvuFault::BadChunk;
            }
            const QByteArray name(header, 4);
            const qint64 dataStart = at + kChunkHeader;
            const qint64 dataEnd = dataStart + bigEndian32(header + 4);
            // The chunk's length is checked against the end of the form that holds it, not against
            // the end of the file. A chunk overrunning an inner form fails here even when the file
            // is longer.
            if (dataEnd > end) {
                return DjvuFault::ChunkPastForm;
            }
            // Only the first chunk of a page form must be INFO, with at least width, height and
            // version.
            if (first && type == "DJVU" &&
                (name != "INFO" || dataEnd - dataStart < kMinInfoBytes)) {
                return DjvuFault::PageWithoutInfo;
            }
            if (first && type == "DJVM" && name != "DIRM") {
                return DjvuFault::NoDirectory;
            }
            DjvuFault fault = DjvuFault::None;
            if (name == "FORM") {
                fault = walkInnerForm(at, dataStart, dataEnd, type, depth);
            } else if (name == "DIRM" && type == "DJVM" && first) {
                fault = readDirectory(dataStart, dataEnd);
            }
            if (fault != DjvuFault::None) {
                return fault;
            }
            first = false;
            // A chunk with an odd end is followed by a pad byte. For example, data from 24 to 29
            // means the next chunk starts at 30. The pad is skipped only when it lies inside the
            // form, so an odd last chunk can end the form exactly.
            at = dataEnd + (dataEnd % 2 == 1 && dataEnd < end ? 1 : 0);
        }
        // A page form that holds no chunk at all also lacks its INFO.
        return first && type == "DJVU" ? DjvuFault::PageWithoutInfo : DjvuFault::None;
    }

    DjvuFault walkInnerForm(qint64 at, qint64 dataStart, qint64 dataEnd,
                            const QByteArray& outerType, int depth) {
        char innerType[4];
        if (dataEnd - dataStart < 4) {
            return DjvuFault::BadChunk;
        }
        if (!bytesAt(dataStart, 4, innerType)) {
            return DjvuFault::Unreadable;
        }
        if (!isChunkName(innerType)) {
            return DjvuFault::BadChunk;
        }
        // The top form has depth 1 and its component forms depth 2. A form inside a component
        // would have depth 3 and is refused.
        if (depth + 1 > kMaxDepth) {
            return DjvuFault::NestedTooDeep;
        }
        const QByteArray type(innerType, 4);
        // Only the direct components of the top bundled form are recorded. Their keys are the
        // offsets of their FORM chunk headers, which are the offsets the directory names.
        if (outerType == "DJVM" && depth == 1) {
            componentStarts_.insert(at);
            if (type == "DJVU") {
                pageStarts_.insert(at);
            }
        }
        return walkForm(dataStart + 4, dataEnd, type, depth + 1);
    }

    // The directory of a bundled document: a flags byte (bundled, version), the count of
    // components and one 32-bit file offset for each.
    DjvuFault readDirectory(qint64 begin, qint64 end) {
        char head[3];
        if (end - begin < 3) {
            return DjvuFault::BadDirectory;
        }
        if (!bytesAt(begin, 3, head)) {
            return DjvuFault::Unreadable;
        }
        // The top bit of the flags byte marks a bundled document. Without it the pages are
        // separate files.
        if ((static_cast<unsigned char>(head[0]) & 0x80) == 0) {
            return DjvuFault::NotBundled;
        }
        // The count is a big-endian 16-bit number. For example, the bytes 81 00 03 mean bundled
        // with 3 components, which needs at least 3 + 4 × 3 = 15 bytes of directory.
        const int count =
            (static_cast<unsigned char>(head[1]) << 8) | static_cast<unsigned char>(head[2]);
        if (count == 0 || end - begin < 3 + 4 * qint64(count)) {
            return DjvuFault::BadDirectory;
        }
        // At most 65535 entries, so the offsets take under 256 KiB. A directory longer than the
        // window is read directly by bytesAt.
        QByteArray offsets(4 * count, '\0');
        if (!bytesAt(begin + 3, offsets.size(), offsets.data())) {
            return DjvuFault::Unreadable;
        }
        for (int i = 0; i < count; ++i) {
            directory_.append(bigEndian32(offsets.constData() + 4 * i));
        }
        return DjvuFault::None;
    }

    // Runs after the whole form is walked, so every component start is known. Each directory entry
    // must hit one. Pages are the entries whose offset begins a DJVU form, counted once for each
    // entry.
    DjvuCheck checkComponents() const {
        int pages = 0;
        for (qint64 offset : directory_) {
            if (!componentStarts_.contains(offset)) {
                return {DjvuFault::ComponentMissing, 0};
            }
            pages += pageStarts_.contains(offset) ? 1 : 0;
        }
        return {DjvuFault::None, pages};
    }

    const qint64 size_;
    const ReadAt& read_;
    QByteArray window_;
    qint64 windowStart_ = -1;
    QList<qint64> directory_;
    QSet<qint64> componentStarts_;
    QSet<qint64> pageStarts_;
};

}  // namespace

bool isCompleteDjvuHeader(const QByteArray& head, qint64 fileSize) {
    if (head.size() < kHeaderSize || !head.startsWith("AT&TFORM")) {
        return false;
    }
    const QByteArray formType = head.mid(12, 4);
    if (formType != "DJVU" && formType != "DJVM") {
        return false;
    }
    const qint64 length = bigEndian32(head.constData() + 8);
    // The form takes the file's bytes after the first 12. For example, a length field of 1001
    // accepts a file of 1013 bytes, or 1014 when the odd form was padded. A length of 1000 accepts
    // only 1012.
    const qint64 formBytes = fileSize - kBytesBeforeForm;
    return formBytes == length || (length % 2 == 1 && formBytes == length + 1);
}

DjvuCheck checkDjvuStructure(qint64 size, const ReadAt& read) {
    return StructureWalk(size, read).run();
}

DjvuCheck checkDjvuBytes(const QByteArray& bytes) {
    // The reader copies from the array itself. The count is clamped to the bytes left after
    // `offset`, though bytesAt already refuses ranges past the end.
    return checkDjvuStructure(bytes.size(), [&bytes](qint64 offset, char* buffer, qint64 length) {
        const qint64 count = qBound<qint64>(0, bytes.size() - offset, length);
        std::copy_n(bytes.constData() + offset, count, buffer);
        return count;
    });
}

// The file is opened once, and every read of the walk goes to that open file through the lambda.
DjvuCheck checkDjvuFile(const QString& path) {
    const RegularFile file(path);
    if (!file.isOpen()) {
        return {DjvuFault::Unreadable, 0};
    }
    return checkDjvuStructure(file.size(), [&file](qint64 offset, char* buffer, qint64 length) {
        return file.readAt(offset, buffer, length);
    });
}

bool isCompleteDjvuFile(const QString& path) {
    return checkDjvuFile(path).isSound();
}

QString djvuFaultText(DjvuFault fault) {
    switch (fault) {
        case DjvuFault::None:
            return QString();
        case DjvuFault::Unreadable:
            return QStringLiteral("the file cannot be read");
        case DjvuFault::NotDjvu:
            return QStringLiteral("it is no DjVu document");
        case DjvuFault::WrongLength:
            return QStringLiteral("its length does not match its header (cut short or extended)");
        case DjvuFault::BadChunk:
            return QStringLiteral("a part of it is damaged");
        case DjvuFault::ChunkPastForm:
            return QStringLiteral("a part of it reaches past its end");
        case DjvuFault::NestedTooDeep:
            return QStringLiteral("its parts are nested too deep");
        case DjvuFault::PageWithoutInfo:
            return QStringLiteral("a page lacks its page description");
        case DjvuFault::NoDirectory:
        case DjvuFault::BadDirectory:
            return QStringLiteral("its page directory is missing or damaged");
        case DjvuFault::NotBundled:
            return QStringLiteral("its pages are separate files");
        case DjvuFault::ComponentMissing:
            return QStringLiteral("its page directory names a page that is not there");
    }
    // Reached only for a value outside the listed faults, such as one cast from a number.
    return QString();
}
