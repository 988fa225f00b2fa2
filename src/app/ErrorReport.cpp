/*
 * Maps failure numbers to the descriptions users see, raises them as RuntimeError, and runs a
 * procedure's numbered steps so that a failure is caught, shown with its location and line, and
 * the procedure goes on. step is the core: test and endIf wrap a condition in it and differ only
 * in what a failing condition counts as. Once a special handler has stopped the procedure, step
 * and test return false without running their body, while endIf returns true, so a guarded ending
 * is taken.
 */
#include "app/ErrorReport.h"

#include "platform/Dialogs.h"

RuntimeError::RuntimeError(int number, QString description)
    : number(number), description(std::move(description)) {}

// Any number not listed here, 0 included, gets the generic "Application-defined or object-defined
// error" text.
QString errorDescription(int number) {
    switch (number) {
        case 5:
            return QStringLiteral("Invalid procedure call or argument");
        case 6:
            return QStringLiteral("Overflow");
        case 7:
            return QStringLiteral("Out of memory");
        case 9:
            return QStringLiteral("Subscript out of range");
        case 11:
            return QStringLiteral("Division by zero");
        case 13:
            return QStringLiteral("Type mismatch");
        case 52:
            return QStringLiteral("Bad file name or number");
        case 53:
            return QStringLiteral("File not found");
        case 57:
            return QStringLiteral("Device I/O error");
        case 61:
            return QStringLiteral("Disk full");
        case 68:
            return QStringLiteral("Device unavailable");
        case 70:
            return QStringLiteral("Permission denied");
        case 75:
            return QStringLiteral("Path/File access error");
        case 76:
            return QStringLiteral("Path not found");
        case 20476:
            return QStringLiteral(
                "The FileName buffer is too small to store the selected file name(s)");
        default:
            return QStringLiteral("Application-defined or object-defined error");
    }
}

void raiseError(int number) {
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

ReportingProcedure::ReportingProcedure(Dialogs& dialogs, QWidget* parent, QString location)
    : dialogs_(dialogs), parent_(parent), location_(std::move(location)) {}

void ReportingProcedure::report(const RuntimeError& error) {
    // The special handler sees the failure first; when it claims it, no box is shown and every
    // later step is skipped.
    if (special_ && special_(error)) {
        stopped_ = true;
        return;
    }
    // line_ is the line of the step that failed, since step stores it before running the body.
    dialogs_.messageBox(parent_, errorReportText(error.description, location_, line_),
                        QStringLiteral("Application Error"), MessageButtons::Ok,
                        MessageIcon::Warning);
}

bool ReportingProcedure::step(int line, const std::function<void()>& body) {
    if (stopped_) {
        return false;
    }
    // Stored before the body runs, so that a report from this step, and currentLine(), name this
    // line.
    line_ = line;
    try {
        body();
        return true;
    } catch (const RuntimeError& error) {
        report(error);
    } catch (const std::bad_alloc&) {
        report(RuntimeError(7, errorDescription(7)));
    }
    return false;
}

bool ReportingProcedure::test(int line, const std::function<bool()>& condition) {
    // Starting at true makes a failing condition count as true, so the guarded work still runs;
    // stopping overrides this and gives false.
    bool result = true;
    step(line, [&] { result = condition(); });
    return result && !stopped_;
}

bool ReportingProcedure::endIf(int line, const std::function<bool()>& condition) {
    // Starting at false makes a failing condition count as false; when the failure stopped the
    // procedure, true is returned instead, so the procedure ends.
    bool result = false;
    if (!step(line, [&] { result = condition(); })) {
        return stopped_;
    }
    return result;
}
