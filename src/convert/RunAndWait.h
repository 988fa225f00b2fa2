#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class ConverterProcess;
class ProgressBar;

// Added to the failure number of a start that failed, to tell it from an exit code.
constexpr int kStartFailureBase = -2147221504;

// Starts the program with the arguments (each one argument, no shell) in the given process
// object and waits until it has ended, while the window keeps handling its events. Every
// 100 ms poll counts on the bar: after 50 polls the bar text shows "Please wait.. N" after
// the base text, and every 150 polls from then on the bar value moves a step towards the
// next file's share. The end of the process is noticed at once, not at the next poll. At
// the end the bar text is put back (base text, or "Progress Bar" when it is empty).
//
// Returns the exit code (never 0 for a crash), or, when the program could not be started,
// the start failure's number plus kStartFailureBase; the bar is then left untouched.
// Without a bar nothing is shown. The window mode is accepted for callers that pass one and
// has no effect here: the converter never shows a window.
//
// A failure raised by the bar while waiting ends the display, not the wait: the process is
// still awaited, and the failure is raised again when it has ended.
int RunAndWait(ConverterProcess& process, const QString& program, const QStringList& arguments,
               std::optional<int> windowMode, ProgressBar* bar, const QString& baseText,
               int startValue, int fileCount);
