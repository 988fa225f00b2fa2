// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SystemFailure.h"

#include <windows.h>

namespace {

// Sorts a GetLastError() number into the program's coarse kinds, and any number not listed here
// falls to Other. A sharing violation counts as AccessDenied, while ERROR_DIRECTORY and
// ERROR_INVALID_NAME count as NotFound.
SystemError kindOf(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
            return SystemError::AccessDenied;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_DIRECTORY:
        case ERROR_INVALID_NAME:
            return SystemError::NotFound;
        case ERROR_CRC:
        case ERROR_IO_DEVICE:
            return SystemError::DeviceError;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
            return SystemError::AlreadyExists;
        case ERROR_NOT_SUPPORTED:
            return SystemError::Unsupported;
        default:
            return SystemError::Other;
    }
}

// The system's words for a failure number of GetLastError().
QString windowsErrorText(DWORD error) {
    wchar_t* text = nullptr;
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes the system allocate the text and store its address in
    // `text`, which is why a pointer to the pointer is passed; LocalFree below releases it.
    const DWORD size = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    // trimmed() drops the line break that system messages end with. When no text is found (size
    // 0), the decimal number is used as the text instead.
    QString result = size > 0 ? QString::fromWCharArray(text, static_cast<int>(size)).trimmed()
                              : QString::number(error);
    ::LocalFree(text);
    return result;
}

}  // namespace

SystemFailure failureFromWindowsError(unsigned long errorCode) {
    const DWORD error = static_cast<DWORD>(errorCode);
    // The number is kept as an int beside its kind and text.
    return SystemFailure{kindOf(error), windowsErrorText(error), static_cast<int>(error)};
}
