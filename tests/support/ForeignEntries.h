// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QString>

#include <sys/mount.h>
#include <unistd.h>

// Entries that are not the test user's own: another user's file, another file system.
// Only root can make them; tests that need them say so when run as another user (the
// unprivileged pass of CI runs the rest of those tests).

// The user id of "nobody" on Debian.
constexpr uid_t kOtherUser = 65534;

inline bool isRoot() {
    return ::geteuid() == 0;
}

// Gives the entry (a link itself, not its target) to another user; false when that is not
// possible for this user.
inline bool giveToOtherUser(const QString& path) {
    return isRoot() && ::lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser) == 0;
}

// A small tmpfs mounted on an empty folder for the life of the object; mounted() is false
// when this user may not mount (not root, or a container without the right).
class ScopedTmpfs {
public:
    explicit ScopedTmpfs(const QString& folder) : folder_(QFile::encodeName(folder)) {
        mounted_ =
            isRoot() && ::mount("tmpfs", folder_.constData(), "tmpfs", 0, "size=1m,mode=0755") == 0;
    }
    ~ScopedTmpfs() {
        if (mounted_) {
            ::umount2(folder_.constData(), MNT_DETACH);
        }
    }
    ScopedTmpfs(const ScopedTmpfs&) = delete;
    ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;
    bool mounted() const { return mounted_; }

private:
    QByteArray folder_;
    bool mounted_ = false;
};
