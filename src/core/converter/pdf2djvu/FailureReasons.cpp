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

// Control characters of a message shown as "\t", "\r" or "\xNN", so that none reaches a
// terminal, a report line or a dialog.
QString withControlsEscaped(const QString& text) {
    QString shown;
    shown.reserve(text.size());
    for (const QChar c : text) {
        if (c == u'\t') {
            shown += QStringLiteral("\\t");
        } else if (c == u'\r') {
            shown += QStringLiteral("\\r");
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            shown += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            shown += c;
        }
    }
    return shown;
}

// pdf2djvu quotes the value it refuses; a value that holds a line break makes its message
// come in several lines. They are joined back, each break shown as "\n", so that the reason
// is the whole message.
constexpr qsizetype kMostJoinedLines = 8;

QString wholeMessageFrom(const QStringList& lines, qsizetype first) {
    QString message = lines[first];
    for (qsizetype next = first + 1;
         message.count(u'"') % 2 != 0 && next < lines.size() && next - first < kMostJoinedLines;
         ++next) {
        message += QStringLiteral("\\n") + lines[next];
    }
    return withControlsEscaped(message);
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
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!isProgressOrWarning(lines[i])) {
            return wholeMessageFrom(lines, i);
        }
    }
    return lines.isEmpty() ? QString() : wholeMessageFrom(lines, 0);
}

bool isDiagnosedReason(const QString& reason) {
    return reason.startsWith(kTemporaryFolderFull);
}
