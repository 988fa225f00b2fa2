// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileDescriptor.h"

#include <QString>

// A regular file opened for reading, for checks and counts that must never wait and must
// read one file from start to end even when its name is replaced meanwhile.
//
// Who else can write here: a source or an output may lie in a folder that other users,
// other machines or other runs write to. The path may name a FIFO (opening it for reading
// would wait for a writer, possibly for ever), a device or a socket: the file is opened
// without waiting and kept only when it is a regular file. A symbolic link is followed,
// as a user's link to a document is a document. A name replaced after the open does not
// change what is read: every read goes to the file that was opened.
class RegularFile {
public:
    explicit RegularFile(const QString& path);

    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    // True when a regular file was opened.
    bool isOpen() const { return file_.isOpen(); }
    // The size at the open; -1 when nothing is open.
    qint64 size() const { return size_; }

    // Reads up to `length` bytes at `offset` into `buffer`; the bytes read, or -1 on an
    // error. Fewer bytes than asked for only at the end of the file.
    qint64 readAt(qint64 offset, char* buffer, qint64 length) const;

    // A path that names the open file itself, for libraries that open files by name: on
    // Linux the process's own link to the open file, elsewhere the path given. Empty when
    // nothing is open.
    QString pathOfOpenFile() const;

private:
    QString path_;
    FileDescriptor file_;
    qint64 size_ = -1;
};
