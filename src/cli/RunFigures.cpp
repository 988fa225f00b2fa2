// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/RunFigures.h"

#include <algorithm>
#include <cmath>

namespace {

// Set between the parts of a page progress line, as in "[3/7] 1,234 of 2,980 pages · 2:41 left ·
// name.pdf".
const QString kSeparator = QStringLiteral(" \u00b7 ");  // " · "

// One decimal, rounded half away from zero: "41.2".
QString oneDecimal(double value) {
    // The value is turned into whole tenths before it is split, so 41.24 gives 412 and then
    // "41.2".
    const qint64 tenths = std::llround(value * 10);
    // Integer division and remainder split the tenths: 412 gives 41 and 2.
    return QStringLiteral("%1.%2").arg(tenths / 10).arg(tenths % 10);
}

}  // namespace

QString durationText(qint64 ms) {
    // A negative duration reads as zero, and the milliseconds are dropped rather than rounded:
    // 3,723,999 ms gives 3,723 s, so h = 1, m = 2, s = 3 and "1:02:03".
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    const qint64 h = seconds / 3600;
    const qint64 m = seconds / 60 % 60;
    const qint64 s = seconds % 60;
    // The seconds always take two digits, so 65,000 ms reads "1:05".
    const QString tail = QStringLiteral("%1").arg(s, 2, 10, QChar(u'0'));
    if (h > 0) {
        return QStringLiteral("%1:%2:").arg(h).arg(m, 2, 10, QChar(u'0')) + tail;
    }
    // Under an hour the minutes are not padded, and no hours field is written.
    return QStringLiteral("%1:").arg(m) + tail;
}

std::optional<qint64> remainingEstimate(qint64 elapsedMs, int ended, int total) {
    // With no file ended there is no pace to go by, and with no total there is nothing to count
    // down.
    if (ended <= 0 || total <= 0) {
        return std::nullopt;
    }
    // The average time per ended file times the files still to go: 12,000 ms for 3 of 45 files
    // gives 4,000 × 42 = 168,000 ms.
    return static_cast<qint64>(static_cast<double>(elapsedMs) / ended * (total - ended));
}

QString statusLine(int ended, int total, qint64 elapsedMs, const QString& currentName, int width) {
    QString line =
        QStringLiteral("[%1/%2] %3 elapsed").arg(ended).arg(total).arg(durationText(elapsedMs));
    if (const auto left = remainingEstimate(elapsedMs, ended, total)) {
        line += QStringLiteral(", about %1 left").arg(durationText(*left));
    }
    if (!currentName.isEmpty()) {
        line += QStringLiteral(": ");
        // The room is what the width leaves after the prefix. The name keeps its end: with room 10
        // and a 15-character name it becomes "..." and its last 7 characters. With 3 or fewer
        // characters of room the name is dropped, and the ": " stays.
        const int room = width - static_cast<int>(line.size());
        if (room >= currentName.size()) {
            line += currentName;
        } else if (room > 3) {
            line += QStringLiteral("...") + currentName.right(room - 3);
        }
    }
    // This last cut also covers a prefix longer than the width. A negative width gives an empty
    // line.
    return line.left(std::max(0, width));
}

QString groupedNumber(qint64 value) {
    const QString digits = QString::number(value < 0 ? -value : value);
    QString out;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes before each group of three digits, counted from the right: "1234567" gets
        // one at i = 1 and one at i = 4, giving "1,234,567".
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            out += u',';
        }
        out += digits[i];
    }
    return value < 0 ? u'-' + out : out;
}

QString byteSizeText(qint64 bytes) {
    if (bytes == 1) {
        return QStringLiteral("1 byte");
    }
    if (bytes < 1000) {
        return QStringLiteral("%1 bytes").arg(bytes);
    }
    // The unit is chosen after rounding, so that 999,960 bytes read "1.0 MB", not "1000.0 kB".
    const char* const units[] = {"kB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes) / 1000;
    int unit = 0;
    // Keeps dividing while the rounded tenths would print 1000.0 or more. For example, 1,234,567
    // bytes is 1234.6 kB, whose tenths reach 12,346, so it becomes 1.2 MB. TB is the last unit,
    // however large the value.
    while (unit < 3 && std::llround(value * 10) >= 10000) {
        value /= 1000;
        ++unit;
    }
    return oneDecimal(value) + u' ' + QLatin1String(units[unit]);
}

std::optional<qint64> secondsLeft(qint64 pagesDone, qint64 pagesTotal, double elapsedSeconds) {
    // A time left needs some pages done, a known total and some time spent.
    if (pagesDone <= 0 || pagesTotal <= 0 || elapsedSeconds <= 0) {
        return std::nullopt;
    }
    // Pages done beyond the total count as none left, so the estimate is 0 rather than negative.
    const qint64 left = std::max<qint64>(0, pagesTotal - pagesDone);
    // The seconds per page so far times the pages left: 30 s for 10 of 40 pages gives 3 × 30 = 90
    // s.
    return std::llround(elapsedSeconds / static_cast<double>(pagesDone) * left);
}

namespace {

// The pages part of a progress line, with its time left and the name as room allows.
QString progressLine(QString line, std::optional<qint64> secondsToGo, const QString& currentName,
                     int width) {
    if (secondsToGo) {
        // The estimate is in seconds, and durationText takes milliseconds.
        line += kSeparator + durationText(*secondsToGo * 1000) + QStringLiteral(" left");
    }
    if (!currentName.isEmpty()) {
        line += kSeparator;
        // The name is shortened as in statusLine, but after the " · " separator.
        const qsizetype room = width - line.size();
        if (room >= currentName.size()) {
            line += currentName;
        } else if (room > 3) {
            line += QStringLiteral("...") + currentName.right(room - 3);
        }
    }
    return line.left(std::max(0, width));
}

QString pagesPart(int filesDone, int filesTotal, qint64 pagesDone, qint64 pagesTotal) {
    return QStringLiteral("[%1/%2] %3 of %4 pages")
        .arg(filesDone)
        .arg(filesTotal)
        .arg(groupedNumber(pagesDone), groupedNumber(pagesTotal));
}

// The seconds one kind of work still needs; 0 when none is left.
std::optional<qint64> workSecondsLeft(const PageWork& work) {
    // A kind with nothing left adds 0 even without a pace. A run with no pages to recognise (0 of
    // 0) is therefore timed by its conversions alone.
    if (work.done >= work.total) {
        return 0;
    }
    return secondsLeft(work.done, work.total, work.seconds);
}

}  // namespace

QString pageProgressLine(int filesDone, int filesTotal, qint64 pagesDone, qint64 pagesTotal,
                         double elapsedSeconds, const QString& currentName, int width) {
    return progressLine(pagesPart(filesDone, filesTotal, pagesDone, pagesTotal),
                        secondsLeft(pagesDone, pagesTotal, elapsedSeconds), currentName, width);
}

std::optional<qint64> secondsLeft(const PageWork& converted, const PageWork& recognised) {
    const auto converting = workSecondsLeft(converted);
    const auto recognising = workSecondsLeft(recognised);
    // Any kind that still has pages but no pace yet leaves the whole estimate unknown.
    if (!converting || !recognising) {
        return std::nullopt;
    }
    return *converting + *recognising;
}

QString pageProgressLine(int filesDone, int filesTotal, const PageWork& converted,
                         const PageWork& recognised, const QString& currentName, int width) {
    const QString line = pagesPart(filesDone, filesTotal, converted.done, converted.total) +
                         kSeparator +
                         QStringLiteral("%1 of %2 recognised")
                             .arg(groupedNumber(recognised.done), groupedNumber(recognised.total));
    return progressLine(line, secondsLeft(converted, recognised), currentName, width);
}

QString sizeChangeText(qint64 sourceBytes, qint64 resultBytes) {
    QString text =
        byteSizeText(sourceBytes) + QStringLiteral(" \u2192 ") + byteSizeText(resultBytes);
    // Without a source size there is nothing to divide by, so the share is left out.
    if (sourceBytes > 0) {
        // The result as a whole percentage of the source: 9.8 MB against 41.2 MB is 23.8, which
        // rounds to 24.
        const qint64 share = std::llround(100.0 * static_cast<double>(resultBytes) /
                                          static_cast<double>(sourceBytes));
        text += QStringLiteral(", %1 %").arg(share);
    }
    return text;
}

QString convertedSummary(int converted, int files, qint64 elapsedMs, qint64 sourceBytes,
                         qint64 resultBytes) {
    return QStringLiteral("Converted %1 of %2 %3 in %4 (%5).")
        .arg(converted)
        .arg(files)
        .arg(files == 1 ? QStringLiteral("file") : QStringLiteral("files"), durationText(elapsedMs),
             sizeChangeText(sourceBytes, resultBytes));
}

QString largerThanSourceLine(const QString& name, qint64 sourceBytes, qint64 resultBytes) {
    // A result of the same size as its source, or smaller, gives an empty string. RunSummary
    // checks for that and writes no line.
    if (resultBytes <= sourceBytes) {
        return QString();
    }
    return QStringLiteral("larger than its PDF: %1 (%2 \u2192 %3)")
        .arg(name, byteSizeText(sourceBytes), byteSizeText(resultBytes));
}
