// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/unix/FolderEntries.h"

#include "platform/SystemFailure.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

Outcome<std::vector<char>> readFolderEntries(int fd) {
    std::vector<char> entries;
    alignas(struct dirent64) char buffer[32768];
    for (;;) {
        const ssize_t size = ::getdents64(fd, buffer, sizeof buffer);
        if (size < 0) {
            return failureFromErrno(errno);
        }
        if (size == 0) {
            return entries;
        }
        entries.insert(entries.end(), buffer, buffer + size);
    }
}

NamesOfKind namesOfKind(const std::vector<char>& entries, int fd, bool folders, bool noteRegular) {
    NamesOfKind result;
    // The records lie in memory from operator new, aligned for any type, each a multiple
    // of eight bytes long as the system wrote them.
    const char* data = entries.data();
    const size_t size = entries.size();
    for (size_t offset = 0; offset < size;) {
        const auto* entry = reinterpret_cast<const struct dirent64*>(data + offset);
        offset += entry->d_reclen;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) {
            continue;
        }
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st;
            isFolder = ::fstatat(fd, name, &st, 0) == 0 && S_ISDIR(st.st_mode);
            result.lookedUp = true;
        }
        if (isFolder != folders) {
            continue;
        }
        bool exact = false;
        result.names.append(decodeListedName(name, &exact));
        if (noteRegular) {
            result.regular.push_back(exact && entry->d_type == DT_REG);
        }
    }
    return result;
}

// A name in plain ASCII, by far the most common kind, reads the same in every encoding the
// system may use and is converted without a decoder.
QString decodeListedName(const char* name, bool* exact) {
    unsigned char bits = 0;
    const char* end = name;
    for (; *end != 0; ++end) {
        bits |= static_cast<unsigned char>(*end);
    }
    if (bits < 0x80) {
        *exact = true;
        return QString::fromLatin1(name, end - name);
    }
    const QByteArray bytes(name, end - name);
    QString text = QFile::decodeName(bytes);
    *exact = QFile::encodeName(text) == bytes;
    return text;
}
