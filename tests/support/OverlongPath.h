// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <climits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// A file "deep.pdf" whose full path is longer than the system allows (PATH_MAX), below an
// existing folder: made a folder at a time, each opened from the one before, since no path
// that long can be used at once. Removed again by the object.
class OverlongPath {
public:
    explicit OverlongPath(const QString& root) : root_(QFile::encodeName(root)) {
        int fd = ::open(root_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        QString path = root;
        while (fd >= 0 && QFile::encodeName(path).size() < PATH_MAX + 100) {
            ::mkdirat(fd, part().constData(), 0755);
            const int next = ::openat(fd, part().constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
            path += u'/' + QString::fromLatin1(part());
        }
        if (fd >= 0) {
            const int file = ::openat(fd, "deep.pdf", O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
            made_ = file >= 0;
            ::close(file);
            ::close(fd);
        }
        file_ = path + QStringLiteral("/deep.pdf");
    }

    ~OverlongPath() {
        std::vector<int> fds{::open(root_.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
        while (fds.back() >= 0) {
            fds.push_back(::openat(fds.back(), part().constData(), O_RDONLY | O_DIRECTORY));
        }
        fds.pop_back();
        if (fds.empty()) {
            return;
        }
        ::unlinkat(fds.back(), "deep.pdf", 0);
        while (fds.size() > 1) {
            ::close(fds.back());
            fds.pop_back();
            ::unlinkat(fds.back(), part().constData(), AT_REMOVEDIR);
        }
        ::close(fds.back());
    }

    OverlongPath(const OverlongPath&) = delete;
    OverlongPath& operator=(const OverlongPath&) = delete;

    bool made() const { return made_; }
    // The file's full path, as text.
    QString file() const { return file_; }

private:
    static QByteArray part() { return QByteArray(200, 'd'); }

    QByteArray root_;
    QString file_;
    bool made_ = false;
};
