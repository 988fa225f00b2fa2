#pragma once

#include <QString>

#include <exception>
#include <functional>

class Dialogs;
class QWidget;

// A run-time failure: a number and the description that the user sees.
struct RuntimeError : std::exception {
    int number = 0;
    QString description;

    RuntimeError(int number, QString description);
    const char* what() const noexcept override { return "RuntimeError"; }
};

// Common failure numbers raised by the program's own steps.
namespace ErrorNumber {
constexpr int InvalidCall = 5;
constexpr int Overflow = 6;
constexpr int SubscriptOutOfRange = 9;
constexpr int TypeMismatch = 13;
constexpr int FileNotFound = 53;
constexpr int PermissionDenied = 70;
constexpr int PathNotFound = 76;
constexpr int FileNameBufferTooSmall = 20476;
}  // namespace ErrorNumber

// The usual description of a failure number ("Type mismatch" for 13, ...).
QString errorDescription(int number);

// Raises the failure with its usual description.
[[noreturn]] void raiseError(int number);

// Where support requests go; shown at the end of every error report.
QString supportAddress();

// The exact text of the "Application Error" box.
QString errorReportText(const QString& description, const QString& location, int line);

// One run of a reporting procedure. Every step runs under a numbered line; a failure is
// shown in the "Application Error" box and the procedure goes on with its next step.
//
//     ReportingProcedure proc(dialogs, parent, "in Velquist2021/08/31.Form1.Form_Load ");
//     proc.step(100, [&] { applySkin(); });
//     if (proc.test(102, [&] { return pathExists(cursor); })) proc.step(104, ...);
class ReportingProcedure {
public:
    using Handler = std::function<bool(const RuntimeError&)>;

    ReportingProcedure(Dialogs& dialogs, QWidget* parent, QString location);

    // Runs one step at `line`. Returns false when it failed (the failure is already reported).
    bool step(int line, const std::function<void()>& body);

    // A condition whose guarded step is real work: a failing test counts as true, so the
    // guarded step runs next.
    bool test(int line, const std::function<bool()>& condition);

    // A condition whose guarded step only ends the procedure: a failing test counts as
    // false, so the procedure does not end because of it.
    bool endIf(int line, const std::function<bool()>& condition);

    // A handler that sees a failure before the report; returning true means it dealt with
    // it and the procedure must stop (see stopped()).
    void setSpecialHandler(Handler handler) { special_ = std::move(handler); }

    bool stopped() const { return stopped_; }
    int currentLine() const { return line_; }
    void report(const RuntimeError& error);

private:
    Dialogs& dialogs_;
    QWidget* parent_;
    QString location_;
    Handler special_;
    int line_ = 0;
    bool stopped_ = false;
};
