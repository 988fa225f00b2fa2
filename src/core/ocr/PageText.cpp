// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ocr/PageText.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// A box in the page's pixels, from the bottom-left corner.
struct Box {
    int xmin = 0;
    int ymin = 0;
    int xmax = 0;
    int ymax = 0;

    // Grows this box to enclose the other. Line and paragraph boxes start from their first word's
    // box, so the zero defaults never enter the union.
    void cover(const Box& other) {
        xmin = std::min(xmin, other.xmin);
        ymin = std::min(ymin, other.ymin);
        xmax = std::max(xmax, other.xmax);
        ymax = std::max(ymax, other.ymax);
    }
    QString text() const {
        return QStringLiteral("%1 %2 %3 %4").arg(xmin).arg(ymin).arg(xmax).arg(ymax);
    }
};

struct Word {
    Box box;
    QString text;
};

struct Line {
    Box box;
    QList<Word> words;
};

struct Para {
    Box box;
    QList<Line> lines;
};

// Tesseract's TSV columns: level, page, block, paragraph, line, word, left, top, width,
// height, confidence, text.
constexpr int kColumns = 12;
// Rows of level 5 are words; the level 1 row is the page, whose width and height give the image's
// size.
constexpr int kWordLevel = 5;

// Maps boxes of the image (from its top-left corner) onto the page (from its bottom-left).
class BoxMapping {
public:
    // The scale is page over image: a page 2479 wide rendered at 1240 gives scaleX of about 1.999.
    // An image size of zero or less falls back to 1.
    BoxMapping(int pageWidth, int pageHeight, int imageWidth, int imageHeight)
        : width_(pageWidth),
          height_(pageHeight),
          scaleX_(imageWidth > 0 ? double(pageWidth) / imageWidth : 1.0),
          scaleY_(imageHeight > 0 ? double(pageHeight) / imageHeight : 1.0) {}

    // Image y grows downward and DjVu's grows upward, so the box's bottom edge becomes ymin. With
    // height 3508, top 100, boxHeight 50 and scale 1: y0 = 100 and y1 = 150, giving ymin 3358 and
    // ymax 3408.
    Box map(int left, int top, int boxWidth, int boxHeight) const {
        const int x0 = clamp(std::lround(left * scaleX_), width_);
        const int x1 = clamp(std::lround((left + boxWidth) * scaleX_), width_);
        const int y0 = clamp(std::lround(top * scaleY_), height_);
        const int y1 = clamp(std::lround((top + boxHeight) * scaleY_), height_);
        return Box{x0, height_ - y1, x1, height_ - y0};
    }

private:
    // Keeps each coordinate within 0 to limit, so a box that overruns the image edge, or rounds
    // past it, stays inside the page.
    static int clamp(long value, int limit) {
        return static_cast<int>(std::clamp<long>(value, 0, limit));
    }
    int width_;
    int height_;
    double scaleX_;
    double scaleY_;
};

// The words of the TSV grouped by paragraph and line, in Tesseract's order.
QList<Para> wordsByLine(const QStringList& rows, int width, int height) {
    QList<Para> paras;
    // Set by the level 1 row; if a word comes before any such row, an identity mapping (page size
    // onto itself) is used.
    std::optional<BoxMapping> mapping;
    QString lastPara;
    QString lastLine;
    for (const QString& row : rows) {
        const QStringList cells = row.split(u'\t');
        // Rows with fewer than twelve cells are skipped, including the empty row after the final
        // newline.
        if (cells.size() < kColumns) {
            continue;
        }
        bool ok = false;
        const int level = cells[0].toInt(&ok);
        if (!ok) {
            continue;  // the heading
        }
        int numbers[4];
        for (int i = 0; i < 4; ++i) {
            // Left, top, width and height; a cell that is not a number reads as 0.
            numbers[i] = cells[6 + i].toInt();
        }
        if (level == 1) {
            mapping.emplace(width, height, numbers[2], numbers[3]);
        }
        // The cells from the twelfth on are joined again, so a word holding a tab is not cut short
        // by the split.
        const QString text = cells.mid(11).join(u'\t').trimmed();
        if (level != kWordLevel || text.isEmpty()) {
            continue;
        }
        if (!mapping) {
            mapping.emplace(width, height, width, height);
        }
        const Word word{mapping->map(numbers[0], numbers[1], numbers[2], numbers[3]), text};
        // The key takes page, block and paragraph numbers together, so equal paragraph numbers in
        // different blocks or pages stay apart.
        const QString para = cells[1] + u'.' + cells[2] + u'.' + cells[3];
        const QString line = para + u'.' + cells[4];
        // A paragraph starts whenever the key differs from the previous word's. A new paragraph
        // has no lines yet, so it also starts a new line.
        if (paras.isEmpty() || para != lastPara) {
            paras.append(Para{word.box, {}});
        }
        Para& current = paras.last();
        if (current.lines.isEmpty() || line != lastLine) {
            current.lines.append(Line{word.box, {}});
        }
        current.lines.last().words.append(word);
        current.lines.last().box.cover(word.box);
        current.box.cover(word.box);
        lastPara = para;
        lastLine = line;
    }
    return paras;
}

}  // namespace

std::optional<QList<DjvuPageFacts>> pagesFromDump(const QString& dumpOutput) {
    // The greedy .* makes the captures the last WxH on the INFO line.
    static const QRegularExpression size(QStringLiteral("^\\s*INFO\\b.*\\b(\\d+)x(\\d+)\\b"));
    static const QRegularExpression textChunk(QStringLiteral("^\\s*TXT[az]\\b"));
    QList<DjvuPageFacts> pages;
    for (const QString& line : dumpOutput.split(u'\n')) {
        // Each FORM:DJVU line opens a page; the lines before the first one are skipped.
        if (line.trimmed().startsWith(QStringLiteral("FORM:DJVU"))) {
            pages.append(DjvuPageFacts{});
            continue;
        }
        if (pages.isEmpty()) {
            continue;
        }
        if (const QRegularExpressionMatch match = size.match(line); match.hasMatch()) {
            pages.last().width = match.captured(1).toInt();
            pages.last().height = match.captured(2).toInt();
        } else if (textChunk.match(line).hasMatch()) {
            pages.last().hasText = true;
        }
    }
    // all_of holds for an empty list, so output with no page gives an empty list rather than
    // nothing; the caller compares the count.
    const bool sized = std::all_of(pages.cbegin(), pages.cend(), [](const DjvuPageFacts& page) {
        return page.width > 0 && page.height > 0;
    });
    return sized ? std::make_optional(pages) : std::nullopt;
}

// For example, a double quote becomes \" and a tab (0x09) becomes \011. Characters from 0x80 up
// pass unchanged.
QString quotedDjvuText(const QString& word) {
    QString quoted = QStringLiteral("\"");
    for (const QChar c : word) {
        if (c == u'"' || c == u'\\') {
            quoted += u'\\';
            quoted += c;
        } else if (c.unicode() < 0x20 || c.unicode() == 0x7f) {
            // Three octal digits, zero-filled.
            quoted += QStringLiteral("\\%1").arg(c.unicode(), 3, 8, QLatin1Char('0'));
        } else {
            quoted += c;
        }
    }
    return quoted + u'"';
}

// An empty result means the caller adds no entry, and the page is given no text.
QString pageTextFromTsv(const QString& tsv, int width, int height) {
    const QList<Para> paras = wordsByLine(tsv.split(u'\n'), width, height);
    if (paras.isEmpty()) {
        return QString();
    }
    // The page zone spans the whole page. Each paragraph, line and word zone is opened on a new
    // line and closed after its contents.
    QString text = QStringLiteral("(page 0 0 %1 %2").arg(width).arg(height);
    for (const Para& para : paras) {
        text += QStringLiteral("\n (para ") + para.box.text();
        for (const Line& line : para.lines) {
            text += QStringLiteral("\n  (line ") + line.box.text();
            for (const Word& word : line.words) {
                text += QStringLiteral("\n   (word ") + word.box.text() + u' ' +
                        quotedDjvuText(word.text) + u')';
            }
            text += u')';
        }
        text += u')';
    }
    return text + u')';
}

// Each page gets "select N", then "set-txt", then its text, then a line holding a lone dot that
// ends set-txt's input. The last command saves the document, bundled, at the quoted path.
QString djvusedScript(const QList<PageTextEntry>& pages, const QString& savePath) {
    QString script;
    for (const PageTextEntry& page : pages) {
        script += QStringLiteral("select %1\nset-txt\n").arg(page.page) + page.text +
                  QStringLiteral("\n.\n");
    }
    return script + QStringLiteral("save-bundled ") + quotedDjvuText(savePath) + u'\n';
}

// A count of zero or less gives an empty script.
QString pageSurveyScript(int pages) {
    QString script;
    for (int page = 1; page <= pages; ++page) {
        script += QStringLiteral("select %1\ndump\n").arg(page);
    }
    return script;
}
