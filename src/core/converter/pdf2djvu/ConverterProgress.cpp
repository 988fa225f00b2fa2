// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/converter/pdf2djvu/ConverterProgress.h"

#include <QRegularExpression>

namespace {

const QRegularExpression& pagePattern() {
    // Anchored to the whole trimmed line, so "- page #12 -> #12" gives page 12 and output page 12.
    static const QRegularExpression pattern(QStringLiteral("^- page #(\\d+) -> #(\\d+)$"));
    return pattern;
}

const QRegularExpression& bytesOutPattern() {
    static const QRegularExpression pattern(QStringLiteral("^- (\\d+) bytes out$"));
    return pattern;
}

const QRegularExpression& closingPattern() {
    static const QRegularExpression pattern(
        QStringLiteral("bits/pixel;.* (\\d+) bytes in, (\\d+) bytes out$"));
    return pattern;
}

}  // namespace

ConverterLine parseConverterLine(const QString& text) {
    // Trimming lets indented detail lines match the "- " checks.
    const QString line = text.trimmed();
    ConverterLine parsed;
    // The order matters: a page line also starts with "- ", so it must be tried before the
    // catch-all detail check, and "bytes out" before the generic one.
    if (const auto match = pagePattern().match(line); match.hasMatch()) {
        parsed.kind = ConverterLine::Kind::Page;
        parsed.page = match.captured(1).toInt();
        parsed.outputPage = match.captured(2).toInt();
    } else if (const auto bytes = bytesOutPattern().match(line); bytes.hasMatch()) {
        parsed.kind = ConverterLine::Kind::PageDetail;
        parsed.bytesOut = bytes.captured(1).toLongLong();
    } else if (line.startsWith(QStringLiteral("- "))) {
        parsed.kind = ConverterLine::Kind::PageDetail;
    } else if (const auto closing = closingPattern().match(line); closing.hasMatch()) {
        parsed.kind = ConverterLine::Kind::Closing;
        parsed.bytesIn = closing.captured(1).toLongLong();
        parsed.bytesOut = closing.captured(2).toLongLong();
    } else if (line.endsWith(QLatin1Char(':')) && !line.contains(QStringLiteral(": "))) {
        parsed.kind = ConverterLine::Kind::Document;
    }
    return parsed;
}

bool isConverterProgressLine(const QString& line) {
    return parseConverterLine(line).kind != ConverterLine::Kind::Other;
}

QList<int> ConverterPageProgress::closeOpenPage() {
    // With no open page this returns nothing and counts nothing, so a page closed by its "bytes
    // out" line is not counted again when the next page line comes.
    if (openPage_ == 0) {
        return {};
    }
    const int page = openPage_;
    openPage_ = 0;
    ++pagesDone_;
    return {page};
}

QList<int> ConverterPageProgress::addLine(const QString& line) {
    // After the closing line nothing more is counted.
    if (ended_) {
        return {};
    }
    const ConverterLine parsed = parseConverterLine(line);
    switch (parsed.kind) {
        case ConverterLine::Kind::Page: {
            // The previous page counts as done before the new one opens.
            QList<int> done = closeOpenPage();
            openPage_ = parsed.page;
            return done;
        }
        case ConverterLine::Kind::PageDetail:
            // Only the "bytes out" detail closes a page; other details leave it open.
            return parsed.bytesOut >= 0 ? closeOpenPage() : QList<int>();
        case ConverterLine::Kind::Closing:
            // The figures are kept, and the last open page counts as done.
            ended_ = true;
            bytesIn_ = parsed.bytesIn;
            bytesOut_ = parsed.bytesOut;
            return closeOpenPage();
        case ConverterLine::Kind::Document:
        case ConverterLine::Kind::Other:
            break;
    }
    return {};
}
