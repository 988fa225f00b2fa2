// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/report/ErrorReport.h"

RuntimeError::RuntimeError(int errorNumber, QString text)
    : number(errorNumber), description(std::move(text)) {}

QString errorDescription(int number) {
    // Any number not listed, zero included, gets the general application-defined description.
    switch (number) {
        case ErrorNumber::InvalidCall:
            return QStringLiteral("Invalid procedure call or argument");
        case ErrorNumber::Overflow:
            return QStringLiteral("Overflow");
        case ErrorNumber::OutOfMemory:
            return QStringLiteral("Out of memory");
        case ErrorNumber::SubscriptOutOfRange:
            return QStringLiteral("Subscript out of range");
        case ErrorNumber::DivisionByZero:
            return QStringLiteral("Division by zero");
        case ErrorNumber::TypeMismatch:
            return QStringLiteral("Type mismatch");
        case ErrorNumber::BadFileName:
            return QStringLiteral("Bad file name or number");
        case ErrorNumber::FileNotFound:
            return QStringLiteral("File not found");
        case ErrorNumber::DeviceIoError:
            return QStringLiteral("Device I/O error");
        case ErrorNumber::DiskFull:
            return QStringLiteral("Disk full");
        case ErrorNumber::DeviceUnavailable:
            return QStringLiteral("Device unavailable");
        case ErrorNumber::PermissionDenied:
            return QStringLiteral("Permission denied");
        case ErrorNumber::PathFileAccessError:
            return QStringLiteral("Path/File access error");
        case ErrorNumber::PathNotFound:
            return QStringLiteral("Path not found");
        case ErrorNumber::InvalidPicture:
            return QStringLiteral("Invalid picture");
        case ErrorNumber::FileNameBufferTooSmall:
            return QStringLiteral(
                "The FileName buffer is too small to store the selected file name(s)");
        default:
            return QStringLiteral("Application-defined or object-defined error");
    }
}

void raiseError(int number) {
    // Inside a step this throw is caught by runStep and reported; the description comes from the
    // same table as shown to users.
    throw RuntimeError(number, errorDescription(number));
}

QString supportAddress() {
    return QStringLiteral("support@tessarine-studio.org");
}

QString errorReportText(const QString& description, const QString& location, int line) {
    return description + QStringLiteral("\r\n") + location + QStringLiteral("at line ") +
           QString::number(line) + QStringLiteral("\r\r") +
           QStringLiteral("Please email screenshot of this message to ") + supportAddress();
}

ReportingProcedure::ReportingProcedure(Reporter& reporter, QString location)
    : reporter_(reporter), location_(std::move(location)) {}

void ReportingProcedure::report(const RuntimeError& error) {
    // A special handler that returns true takes the failure instead of the reporter and stops the
    // procedure, so every later step returns false without running.
    if (special_ && special_(error)) {
        stopped_ = true;
        return;
    }
    reporter_.report(error, location_, line_);
}

// The line is set before the body runs so currentLine() and the report name the failing step;
// RuntimeError and bad_alloc (as number 7) are reported, other exceptions pass through, and true
// comes back only when the body finished.
bool ReportingProcedure::runStep(int line, const std::function<void()>& body) {
    if (stopped_) {
        return false;
    }
    line_ = line;
    try {
        body();
        return true;
    } catch (const RuntimeError& error) {
        report(error);
    } catch (const std::bad_alloc&) {
        report(RuntimeError(ErrorNumber::OutOfMemory, errorDescription(ErrorNumber::OutOfMemory)));
    }
    return false;
}

bool ReportingProcedure::runTest(int line, const std::function<bool()>& condition) {
    // Result starts as true, so a failing condition still lets the guarded step run; a stop,
    // earlier or by the special handler, gives false instead.
    bool result = true;
    runStep(line, [&] { result = condition(); });
    return result && !stopped_;
}

bool ReportingProcedure::runEndIf(int line, const std::function<bool()>& condition) {
    // A failing condition leaves result false so the procedure goes on; when runStep did not
    // finish, an earlier stop or the special handler's stop returns true so the caller ends.
    bool result = false;
    if (!runStep(line, [&] { result = condition(); })) {
        return stopped_;
    }
    return result;
}
