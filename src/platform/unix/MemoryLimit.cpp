// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MemoryLimit.h"

#include <sys/resource.h>

bool limitAddressSpace(qint64 bytes) {
    rlimit limit{};
    if (bytes <= 0 || ::getrlimit(RLIMIT_AS, &limit) != 0) {
        return false;
    }
    const auto wanted = static_cast<rlim_t>(bytes);
    // Only the soft limit changes. For example, asking 8 GiB under a 4 GiB hard limit sets 4 GiB.
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : qMin(wanted, limit.rlim_max);
    return ::setrlimit(RLIMIT_AS, &limit) == 0;
}
