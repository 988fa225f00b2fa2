// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileDescriptor.h"

#include <io.h>

void FileDescriptor::reset(int fd) {
    if (fd_ >= 0) {
        ::_close(fd_);
    }
    fd_ = fd;
}
