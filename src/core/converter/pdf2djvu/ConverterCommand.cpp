// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/converter/pdf2djvu/ConverterCommand.h"

#include <algorithm>

namespace {

// Display only, so no escaping is done: the text is simply put between double quotes.
QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

QString commandLineText(const QString& converter, const QString& output, const QString& source,
                        int threads, const QStringList& options) {
    QString text = quoted(converter) + QLatin1Char(' ');
    // A count of 0 or less leaves "-j" out; with 4 the line reads "\"pdf2djvu\" -j 4 ..." before
    // the options.
    if (threads > 0) {
        text += QStringLiteral("-j %1 ").arg(threads);
    }
    for (const QString& option : options) {
        // Any whitespace, not only a blank, makes the option shown in quotes, so "--title=My Book"
        // reads as one argument.
        const bool blank =
            std::any_of(option.begin(), option.end(), [](QChar c) { return c.isSpace(); });
        text += (blank ? quoted(option) : option) + QLatin1Char(' ');
    }
    return text + QStringLiteral("-o ") + quoted(output) + QLatin1Char(' ') + quoted(source);
}

QStringList converterArguments(const QString& output, const QString& source, int threads,
                               const QStringList& options) {
    QStringList arguments;
    // Same order as commandLineText(), but one list entry per argument and no quoting, since no
    // shell splits them.
    if (threads > 0) {
        arguments << QStringLiteral("-j") << QString::number(threads);
    }
    arguments << options;
    arguments << QStringLiteral("-o") << output << QStringLiteral("--") << source;
    return arguments;
}
