// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

// An open file descriptor of the C library, closed when its owner goes. Movable, not
// copyable: exactly one owner closes it.
class FileDescriptor {
public:
    FileDescriptor() = default;
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() { reset(); }

    FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return fd_; }
    bool isOpen() const { return fd_ >= 0; }

    // Reads up to `length` bytes at `offset` into `buffer`, whatever the current position;
    // the bytes read, or -1 on an error. Fewer bytes than asked for only at the end of the file.
    qint64 readAt(qint64 offset, char* buffer, qint64 length) const;

    // Closes the descriptor held so far and holds `fd` instead.
    void reset(int fd = -1);
    // Gives the descriptor up without closing it.
    int release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

// Opens the file at `path` for reading without waiting: a FIFO opens at once (for its
// caller to refuse), and a terminal never becomes the process's own. With `followLink`
// false, a symbolic link in place of the file is not opened. Not open on a failure.
FileDescriptor openForReading(const QString& path, bool followLink);
