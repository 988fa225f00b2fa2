// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MemoryLimit.h"

// A job object could limit the memory; the helper runs unlimited here for now.
bool limitAddressSpace(qint64) {
    return false;
}
