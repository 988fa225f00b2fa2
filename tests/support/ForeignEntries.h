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

// A mount on an existing folder (or file) for the life of the object; mounted() is false
// when this user may not mount (not root, or a container without the right).
class ScopedMount {
public:
    ScopedMount(const QString& source, const QString& target, const char* type, unsigned long flags,
                const char* options)
        : target_(QFile::encodeName(target)) {
        mounted_ = isRoot() && ::mount(QFile::encodeName(source).constData(), target_.constData(),
                                       type, flags, options) == 0;
    }
    ~ScopedMount() {
        if (mounted_) {
            ::umount2(target_.constData(), MNT_DETACH);
        }
    }
    ScopedMount(const ScopedMount&) = delete;
    ScopedMount& operator=(const ScopedMount&) = delete;
    bool mounted() const { return mounted_; }

private:
    QByteArray target_;
    bool mounted_ = false;
};

// A small tmpfs mounted on an empty folder: another file system.
class ScopedTmpfs : public ScopedMount {
public:
    explicit ScopedTmpfs(const QString& folder)
        : ScopedMount(QStringLiteral("tmpfs"), folder, "tmpfs", 0, "size=1m,mode=0755") {}
};

// `shown` bind-mounted onto `target` (mount --bind): the same file system, and so the same
// device number, seen at a second place.
class ScopedBindMount : public ScopedMount {
public:
    ScopedBindMount(const QString& shown, const QString& target)
        : ScopedMount(shown, target, nullptr, MS_BIND, nullptr) {}
};
