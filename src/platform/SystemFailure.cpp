// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SystemFailure.h"

#include <cstring>

QString systemErrorText(int errorNumber) {
    return QString::fromLocal8Bit(std::strerror(errorNumber));
}

namespace {

// Sorts errno values into the coarse kinds callers test with failedWith(); ENOTDIR, ENAMETOOLONG
// and ELOOP count as NotFound.
SystemError kindOf(int errorNumber) {
    switch (errorNumber) {
        case EACCES:
        case EPERM:
            return SystemError::AccessDenied;
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return SystemError::NotFound;
        case EIO:
            return SystemError::DeviceError;
        case EEXIST:
            return SystemError::AlreadyExists;
        case ENOSYS:
        case ENOTSUP:
#if defined(EOPNOTSUPP) && EOPNOTSUPP != ENOTSUP
        case EOPNOTSUPP:
#endif
            return SystemError::Unsupported;
        default:
            return SystemError::Other;
    }
}

}  // namespace

SystemFailure failureFromErrno(int errorNumber) {
    return SystemFailure{kindOf(errorNumber), systemErrorText(errorNumber), errorNumber};
}

// Carries no errno (0); the reason is the given text.
SystemFailure notTrusted(const QString& why) {
    return SystemFailure{SystemError::NotTrusted, why, 0};
}
