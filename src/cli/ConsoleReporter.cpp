// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ConsoleReporter.h"

#include "cli/ConsoleMessages.h"
#include "cli/TerminalText.h"
#include "platform/AppendFile.h"

// Location and line are ignored; each report becomes one line of the program's name, the subject
// when one is set, and the description with control characters removed.
void ConsoleReporter::report(const RuntimeError& error, const QString& /*location*/, int /*line*/) {
    // The count feeds the run's exit status.
    ++reports_;
    const QString text =
        programName() + QStringLiteral(": ") +
        (subject_.isEmpty() ? QString() : shownName(subject_) + QStringLiteral(": ")) +
        withoutControls(error.description) + u'\n';
    writeToStream(out_, text.toLocal8Bit());
}
