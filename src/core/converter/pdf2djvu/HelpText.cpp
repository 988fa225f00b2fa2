// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/converter/pdf2djvu/HelpText.h"

#include <QRegularExpression>

bool helpOffersThreads(const QString& helpText) {
    // An option as help texts list it: at the start of a line or after a comma or blank,
    // followed by a blank, a comma, "=", "N" or the end of the line ("-j, --jobs=N").
    static const QRegularExpression option(
        QStringLiteral(R"((?:^|[\s,])(?:-j|--jobs)(?=[\s,=\[<N]|$))"),
        QRegularExpression::MultilineOption);
    return option.match(helpText).hasMatch();
}

bool helpOffersPageLines(const QString& helpText) {
    // As help texts list an option: at the start of a line or after a comma or blank,
    // followed by a blank, a comma or the end of the line ("-v, --verbose").
    static const QRegularExpression option(
        QStringLiteral(R"((?:^|[\s,])(?:-v|--verbose)(?=[\s,]|$))"),
        QRegularExpression::MultilineOption);
    return option.match(helpText).hasMatch();
}
