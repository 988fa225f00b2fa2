// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/converter/pdf2djvu/FailureReasons.h"

#include "core/converter/pdf2djvu/ConverterProgress.h"

namespace {

// pdf2djvu announces each document by its name and a colon, each page with "- page #..."
// and its figures with "... bits/pixel; ..." (see ConverterProgress.h); none of that says
// why it failed, and neither does a warning it carried on after.
bool isProgressOrWarning(const QString& line) {
    return isConverterProgressLine(line) || line.endsWith(QLatin1Char(':')) ||
           line.startsWith(QStringLiteral("- ")) || line.contains(QStringLiteral("bits/pixel")) ||
           line.contains(QStringLiteral("warning"), Qt::CaseInsensitive);
}

const QString kTemporaryFolderFull = QStringLiteral("the temporary folder is full");

}  // namespace

QString reasonFromErrorOutput(const QStringList& lines) {
    // A C++ stream of the converter failed: pdf2djvu writes its page files to TMPDIR through
    // such streams, and a full folder makes it end with the exception uncaught. (A full output
    // folder gives "No space left on device".)
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].contains(QStringLiteral("std::__ios_failure"))) {
            continue;
        }
        QString said = lines[i];
        if (i + 1 < lines.size() && lines[i + 1].startsWith(QStringLiteral("what():"))) {
            said = lines[i + 1].mid(7).trimmed();
        }
        return kTemporaryFolderFull + QStringLiteral(
                                          " (the converter could not write its "
                                          "temporary files: %1)")
                                          .arg(said);
    }
    for (const QString& line : lines) {
        if (!isProgressOrWarning(line)) {
            return line;
        }
    }
    return lines.isEmpty() ? QString() : lines.first();
}

bool isDiagnosedReason(const QString& reason) {
    return reason.startsWith(kTemporaryFolderFull);
}
