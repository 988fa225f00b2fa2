// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <unistd.h>

// An empty file whose name holds a byte that is no valid UTF-8, so that no text names it.
// Removed again by the object, since a folder tree removed by name cannot reach it.
class UndecodableFile {
public:
    explicit UndecodableFile(const QString& folder)
        : path_(QFile::encodeName(folder) + "/bad\xff.pdf") {
        const int fd = ::open(path_.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        made_ = fd >= 0;
        if (made_) {
            ::close(fd);
        }
    }
    ~UndecodableFile() { ::unlink(path_.constData()); }
    UndecodableFile(const UndecodableFile&) = delete;
    UndecodableFile& operator=(const UndecodableFile&) = delete;

    bool made() const { return made_; }

private:
    QByteArray path_;
    bool made_ = false;
};
