// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/shared/DialogReporter.h"

#include "gui/shared/Dialogs.h"

void DialogReporter::report(const RuntimeError& error, const QString& location, int line) {
    // Only OK is offered. errorReportText builds the text from the failure's description, its
    // location and line.
    dialogs_.messageBox(parent_, errorReportText(error.description, location, line),
                        QStringLiteral("Application Error"), MessageButtons::Ok,
                        MessageIcon::Warning);
}
