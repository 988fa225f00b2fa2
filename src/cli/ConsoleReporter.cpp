// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ConsoleReporter.h"

void ConsoleReporter::report(const RuntimeError& error, const QString& /*location*/, int /*line*/) {
    ++reports_;
    const QString text = (subject_.isEmpty() ? QString() : subject_ + QStringLiteral(": ")) +
                         error.description + u'\n';
    std::fputs(text.toLocal8Bit().constData(), out_);
    std::fflush(out_);
}
