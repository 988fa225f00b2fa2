#include "core/convert/ConverterCommand.h"

namespace {

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

}  // namespace

QString commandLineText(const QString& converter, const QString& output, const QString& source) {
    return quoted(converter) + QStringLiteral(" -o ") + quoted(output) + QLatin1Char(' ') +
           quoted(source);
}

QStringList converterArguments(const QString& output, const QString& source) {
    return {QStringLiteral("-o"), output, QStringLiteral("--"), source};
}
