// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/ConverterCommand.h"

namespace {

// Puts the text between double quotes exactly as it is, for the line shown to the user only.
QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

QString commandLineText(const QString& converter, const QString& output, const QString& source,
                        int threads) {
    // With 4 threads the line reads "conv" -j 4 -o "out" "src"; with 0 or fewer, no thread option
    // is shown.
    const QString threadOption = threads > 0 ? QStringLiteral("-j %1 ").arg(threads) : QString();
    return quoted(converter) + QLatin1Char(' ') + threadOption + QStringLiteral("-o ") +
           quoted(output) + QLatin1Char(' ') + quoted(source);
}

// Each option and value is its own entry, with no quoting. For example, 2 threads give -j, 2, -o,
// output, --, source.
QStringList converterArguments(const QString& output, const QString& source, int threads) {
    QStringList arguments;
    if (threads > 0) {
        arguments << QStringLiteral("-j") << QString::number(threads);
    }
    arguments << QStringLiteral("-o") << output << QStringLiteral("--") << source;
    return arguments;
}
