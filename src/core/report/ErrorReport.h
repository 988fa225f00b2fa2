// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <type_traits>

// A run-time failure: a number and the description that the user sees.
struct RuntimeError : std::exception {
    int number = 0;
    QString description;

    RuntimeError(int errorNumber, QString text);
    const char* what() const noexcept override { return "RuntimeError"; }
};

// The failure numbers the program raises or shows. Users quote them in support mail, so
// they never change. Code names them here; no number appears bare elsewhere.
namespace ErrorNumber {
constexpr int InvalidCall = 5;
constexpr int Overflow = 6;
constexpr int OutOfMemory = 7;
constexpr int SubscriptOutOfRange = 9;
constexpr int DivisionByZero = 11;
constexpr int TypeMismatch = 13;
constexpr int BadFileName = 52;
constexpr int FileNotFound = 53;
constexpr int DeviceIoError = 57;
constexpr int DiskFull = 61;
constexpr int DeviceUnavailable = 68;
constexpr int PermissionDenied = 70;
constexpr int PathFileAccessError = 75;
constexpr int PathNotFound = 76;
constexpr int InvalidPicture = 481;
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

// Where a reporting procedure sends a failure: the window shows the "Application Error"
// box, the command line prints a line.
class Reporter {
public:
    virtual ~Reporter() = default;
    // `location` is the procedure's location text, `line` the step's number.
    virtual void report(const RuntimeError& error, const QString& location, int line) = 0;
};

// Whether a type numbers the steps of a reporting procedure: true for the step enums of
// ReportSteps.h, whose values are the line numbers that users see.
template <typename Step>
struct IsReportStep : std::false_type {};

// One run of a reporting procedure. Every step runs under a numbered line; a failure goes
// to the reporter and the procedure goes on with its next step. The step numbers are part
// of what users see in error reports (and quote to support): they are the values of the
// step enums in ReportSteps.h, the one table of them, and the methods take those enums
// alone.
//
// The one error channel: a RuntimeError is raised only by code that runs inside a step of
// a procedure (directly or through the functions it calls, whose comments say that they
// raise), and every step catches it. Nothing raises out of a slot, an event handler or a
// model accessor; code that runs outside any procedure returns typed results instead
// (ConversionResult, FileSystem's failures).
//
//     ReportingProcedure proc(reporter, reportLocation(ReportSite::StartUp));
//     proc.step(StartUpStep::ApplySkin, [&] { applySkin(); });
//     if (proc.test(StartUpStep::CheckHandCursorFile, [&] { return pathExists(cursor); }))
//         proc.step(StartUpStep::LoadHandCursor, ...);
class ReportingProcedure {
    template <typename Step>
    using IfStep = std::enable_if_t<IsReportStep<Step>::value, bool>;

public:
    using Handler = std::function<bool(const RuntimeError&)>;

    ReportingProcedure(Reporter& reporter, QString location);

    // Runs one step. Returns false when it failed (the failure is already reported).
    template <typename Step, IfStep<Step> = true>
    bool step(Step line, const std::function<void()>& body) {
        return runStep(static_cast<int>(line), body);
    }

    // A condition whose guarded step is real work: a failing test counts as true, so the
    // guarded step runs next.
    template <typename Step, IfStep<Step> = true>
    bool test(Step line, const std::function<bool()>& condition) {
        return runTest(static_cast<int>(line), condition);
    }

    // A condition whose guarded step only ends the procedure: a failing test counts as
    // false, so the procedure does not end because of it.
    template <typename Step, IfStep<Step> = true>
    bool endIf(Step line, const std::function<bool()>& condition) {
        return runEndIf(static_cast<int>(line), condition);
    }

    // A handler that sees a failure before the report; returning true means it dealt with
    // it and the procedure must stop (see stopped()).
    void setSpecialHandler(Handler handler) { special_ = std::move(handler); }

    bool stopped() const { return stopped_; }
    int currentLine() const { return line_; }
    void report(const RuntimeError& error);

private:
    bool runStep(int line, const std::function<void()>& body);
    bool runTest(int line, const std::function<bool()>& condition);
    bool runEndIf(int line, const std::function<bool()>& condition);

    Reporter& reporter_;
    QString location_;
    Handler special_;
    int line_ = 0;
    bool stopped_ = false;
};
