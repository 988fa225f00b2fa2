// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Whether a file is a whole, sound DjVu document.
//
// A DjVu file is one IFF form: "AT&T", "FORM", the form's length as a big-endian 32-bit
// number, and the form type, "DJVU" for a single page or "DJVM" for a bundled document.
// The length counts every byte after the length field itself, so a complete file is 12
// bytes longer than that number (13 when the number is odd and the writer padded the form
// to an even size). Inside the form lie chunks, each a name of four printable characters,
// a length and that many bytes (plus a pad byte after an odd length); a chunk named FORM
// holds chunks in turn. A sound document has:
// - a length that matches the file's size (a file cut short or with bytes added fails);
// - every chunk's header whole and its bytes inside the form that holds it;
// - every page (a DJVU form) beginning with its INFO chunk;
// - for a bundled document, its directory (DIRM) first, naming each component by an
//   offset where a component form of the document begins. A document whose pages are
//   separate files (an indirect one) is never a result of ours and does not count.
// Only the structure is checked, not the compressed data inside the chunks.
//
// Who else can write here: the file checked may be an output in a shared folder, written
// or replaced by anyone who may write there, or a result cut short by a full disk. It is
// opened once, without waiting (a FIFO is refused, never opened for reading), and every
// read goes to that opened file, so a name replaced during the check changes nothing.

enum class DjvuFault {
    None,
    Unreadable,        // missing, no regular file, or a read failed
    NotDjvu,           // no IFF form of a DjVu document
    WrongLength,       // the form's length does not match the file: cut short or extended
    BadChunk,          // a chunk header that is cut off or whose name is no text
    ChunkPastForm,     // a chunk reaches past the end of the form that holds it
    NestedTooDeep,     // forms inside forms deeper than any DjVu document has them
    PageWithoutInfo,   // a page that does not begin with its INFO chunk
    NoDirectory,       // a bundled document without its directory first
    BadDirectory,      // a directory cut short or naming no component
    NotBundled,        // a document whose pages are separate files
    ComponentMissing,  // the directory names an offset where no component begins
};

struct DjvuCheck {
    DjvuFault fault = DjvuFault::Unreadable;
    int pages = 0;  // the page forms of a sound document
    bool isSound() const { return fault == DjvuFault::None; }
};

// Reads up to `length` bytes at `offset`; returns the bytes read, or -1 on an error.
using ReadAt = std::function<qint64(qint64 offset, char* buffer, qint64 length)>;

// Checks the structure of `size` bytes read through `read`.
DjvuCheck checkDjvuStructure(qint64 size, const ReadAt& read);
DjvuCheck checkDjvuBytes(const QByteArray& bytes);
// Checks the file at `path`; Unreadable when it is no regular file or cannot be read.
DjvuCheck checkDjvuFile(const QString& path);

// What is wrong, for the user: "a chunk reaches past the end of its form".
QString djvuFaultText(DjvuFault fault);

// True when `head` (the file's first bytes, at least 16 of them) and `fileSize` describe a
// DjVu form of the right length; the first step of the check.
bool isCompleteDjvuHeader(const QByteArray& head, qint64 fileSize);

// True when the file at `path` is a sound DjVu document (checkDjvuFile); false when it is
// not, cannot be read, or is no regular file (which is never opened for reading).
bool isCompleteDjvuFile(const QString& path);
