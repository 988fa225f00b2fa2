// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileDescriptor.h"

#include <unistd.h>

void FileDescriptor::reset(int fd) {
    if (fd_ >= 0) {
        ::close(fd_);  // not retried on EINTR: Linux has closed the descriptor already
    }
    fd_ = fd;
}
