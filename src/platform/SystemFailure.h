// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <cerrno>

// Why a request to the operating system failed: what kind of failure it was, and the
// system's own words for it ("Permission denied"). Every function of this layer that can
// fail hands one back with its value (see Outcome.h); what the program tells the user is
// decided above this layer.
enum class SystemError {
    AccessDenied,   // the user may not (EACCES, EPERM)
    NotFound,       // missing, not a folder, a path too long, or a loop of links
    DeviceError,    // the device failed to read or write
    AlreadyExists,  // the name is taken
    Unsupported,    // the file system does not offer it (extended attributes, for one)
    NotTrusted,     // an entry is there, but not one this program may use (a link in place of
                    // a file, a FIFO, another user's, too large)
    Other,          // any other failure
};

struct SystemFailure {
    SystemError code = SystemError::Other;
    QString reason;
    int number = 0;  // errno (GetLastError on Windows); 0 when the program itself refused
};

// The system's text for a failure number of the C library ("Too many open files").
QString systemErrorText(int errorNumber);

// The failure that the C library's failure number `errorNumber` stands for.
SystemFailure failureFromErrno(int errorNumber);

// A failure that the program itself decided on; `why` is shown as the reason.
SystemFailure notTrusted(const QString& why);

// Calls `call` again for as long as it fails only because a signal interrupted it (-1 with
// EINTR), and returns its last answer. Not for waits that a stop signal must end (see
// AppendFile.h).
template <typename Call>
auto retryInterrupted(Call call) -> decltype(call()) {
    decltype(call()) answer;
    do {
        answer = call();
    } while (answer == -1 && errno == EINTR);
    return answer;
}

#ifdef _WIN32
// The failure that a failure number of GetLastError() stands for, in the system's words.
SystemFailure failureFromWindowsError(unsigned long errorCode);
#endif
