// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdfgen/PdfWriter.h"

#include "pdfgen/PdfPictures.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pdfgen {
namespace {

constexpr double kMargin = 72;
constexpr double kTitleSize = 18;
constexpr double kTextSize = 11;
constexpr double kLeading = 15;

// Advance widths of Helvetica for the characters 32..126, in 1/1000 of the font size.
constexpr short kHelveticaWidths[95] = {
    278,  278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // ' '../
    556,  556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 0..?
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // @..O
    667,  778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // P.._
    333,  556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // `..o
    556,  556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584};      // p..~

// Sums the advance widths from the table; any character outside 32..126 counts as 556, the same as
// a digit. For example, "Hi" at size 11 gives (722 + 222) * 11 / 1000 = 10.38 points.
double textWidth(const QString& text, double size, bool bold) {
    double units = 0;
    for (QChar c : text) {
        const ushort u = c.unicode();
        units += (u >= 32 && u <= 126) ? kHelveticaWidths[u - 32] : 556;
    }
    return units * size / 1000.0 * (bold ? 1.1 : 1.0);  // Helvetica-Bold runs about 10% wider
}

// Breaks a line at spaces (or anywhere, for a word that is too long) to fit the width.
QStringList wrap(const QString& line, double width, double size, bool bold) {
    QStringList out;
    QString rest = line;
    // Each pass takes the longest prefix that fits, cuts it at the last space, and strips the
    // spaces that follow the cut. fit starts at 1, so at least one character is taken even when a
    // single character is wider than the width; without that the loop would never shorten rest. An
    // empty line skips the loop and comes back as one empty entry, which still takes a line on the
    // page.
    while (textWidth(rest, size, bold) > width) {
        int fit = 1;
        while (fit < rest.size() && textWidth(rest.left(fit + 1), size, bold) <= width) {
            ++fit;
        }
        // lastIndexOf searches backwards from index fit, so a space just after the last fitting
        // character is also found. For example, with "aa bb" and room for four characters, fit =
        // 4, the space is at 2, the output is "aa" and rest becomes "bb". A space at index 0 is
        // ignored so that the cut is never empty.
        const int space = rest.lastIndexOf(' ', fit);
        const int cut = space > 0 ? space : fit;
        out << rest.left(cut);
        rest = rest.mid(cut);
        while (rest.startsWith(' ')) {
            rest.remove(0, 1);
        }
    }
    out << rest;
    return out;
}

// A PDF literal string in WinAnsi encoding.
QByteArray pdfString(const QString& text) {
    QByteArray out = "(";
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (u == '(' || u == ')' || u == '\\') {
            out += '\\';
            out += char(u);
        } else if (u == '\t') {
            out += ' ';
        } else if (u >= 0x20 && u < 0x7f) {
            out += char(u);
        } else if (u >= 0xa0 && u <= 0xff) {
            out += '\\' + QByteArray::number(u, 8);
        } else {
            out += '?';
        }
    }
    return out + ')';
}

// Two decimals with trailing zeros and the dot removed: 16.5 becomes "16.50" and then "16.5"; 72
// becomes "72".
QByteArray num(double value) {
    QByteArray text = QByteArray::number(value, 'f', 2);
    while (text.endsWith('0')) {
        text.chop(1);
    }
    if (text.endsWith('.')) {
        text.chop(1);
    }
    return text;
}

// reserve hands out object numbers from 1 upwards, and object and stream record each object's byte
// offset as it is appended, in any order. finish reads the offset of every number from 1 to
// count_, so every reserved number must have been written before it is called.
class Builder {
public:
    int reserve() { return ++count_; }

    void object(int number, const QByteArray& body) {
        begin(number);
        out_ += body + "\nendobj\n";
    }

    void stream(int number, const QByteArray& dictionary, const QByteArray& data) {
        begin(number);
        out_ += "<< " + dictionary + " /Length " + QByteArray::number(data.size()) +
                " >>\nstream\n" + data + "\nendstream\nendobj\n";
    }

    QByteArray finish(int root, int info) {
        const qint64 xref = out_.size();
        // Each xref entry is exactly 20 bytes: a 10-digit offset, a 5-digit generation, n or f,
        // and a space before the newline. Object 0 is the head of the free list. startxref gives
        // the offset of the "xref" keyword.
        out_ += "xref\n0 " + QByteArray::number(count_ + 1) + "\n0000000000 65535 f \n";
        for (int i = 1; i <= count_; ++i) {
            out_ += QByteArray::number(offsets_[i]).rightJustified(10, '0') + " 00000 n \n";
        }
        out_ += "trailer\n<< /Size " + QByteArray::number(count_ + 1) + " /Root " + ref(root) +
                " /Info " + ref(info) + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        return out_;
    }

    static QByteArray ref(int number) { return QByteArray::number(number) + " 0 R"; }

private:
    void begin(int number) {
        // The table grows to cover the highest number written so far, so objects may be written
        // out of order.
        offsets_.resize(std::max<size_t>(offsets_.size(), size_t(number) + 1));
        offsets_[number] = out_.size();
        out_ += QByteArray::number(number) + " 0 obj\n";
    }

    // The second header line is a comment with four bytes above 127, which by PDF convention marks
    // the file as binary.
    QByteArray out_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<qint64> offsets_;
    int count_ = 0;
};

QByteArray pageContent(const Page& page, double width, double height, bool withImage) {
    const double usable = width - 2 * kMargin;
    QByteArray out;
    // y moves down from the top margin. On A4 it starts at 770; a one-line title puts its baseline
    // at 752 and leaves y at 770 - 22.5 - 13.5 = 734.
    double y = height - kMargin;
    if (!page.title.isEmpty()) {
        out += "BT /F2 " + num(kTitleSize) + " Tf " + num(kTitleSize * 1.25) + " TL " +
               num(kMargin) + ' ' + num(y - kTitleSize) + " Td";
        for (const QString& piece : wrap(page.title, usable, kTitleSize, true)) {
            out += ' ' + pdfString(piece) + " Tj T*";
            y -= kTitleSize * 1.25;
        }
        out += " ET\n";
        y -= kTitleSize * 0.75;
    }
    if (withImage) {
        // The picture is at most 360 points wide, and its height keeps the 300:200 ratio. On A4,
        // usable = 451, so w = 360 and h = 240; the picture spans 494..734 and y ends at 479.
        const double w = std::min(usable, 360.0);
        const double h = w * kImageHeight / kImageWidth;
        y -= h;
        out += "q " + num(w) + " 0 0 " + num(h) + ' ' + num(kMargin) + ' ' + num(y) +
               " cm /Im1 Do Q\n";
        y -= kLeading;
    }
    QStringList lines;
    for (const QString& line : page.lines) {
        lines += wrap(line, usable, kTextSize, false);
    }
    // This is how many body lines fit above the bottom margin; in the A4 example, int((479 - 72) /
    // 15) = 27. Lines beyond room are left out.
    const int room = std::max(0, int((y - kMargin) / kLeading));
    if (!lines.isEmpty() && room > 0) {
        out += "BT /F1 " + num(kTextSize) + " Tf " + num(kLeading) + " TL " + num(kMargin) + ' ' +
               num(y - kTextSize) + " Td";
        for (int i = 0; i < std::min<int>(room, lines.size()); ++i) {
            out += ' ' + pdfString(lines[i]) + " Tj T*";
        }
        out += " ET\n";
    }
    return out;
}

QByteArray flate(const QByteArray& data) {
    return qCompress(data, 9).mid(4);  // qCompress puts a 4-byte length before the zlib stream
}

}  // namespace

QByteArray toPdf(const Document& doc) {
    // Sizes are in points: A4 is 595x842 and Letter is 612x792.
    const double width = doc.pageSize == PageSize::A4 ? 595 : 612;
    const double height = doc.pageSize == PageSize::A4 ? 842 : 792;
    const QList<Page> pages = doc.pages.isEmpty() ? QList<Page>{Page{}} : doc.pages;

    Builder b;
    // The catalog, page tree, info and the two fonts take numbers 1..5. Each page then takes a
    // page and a content number, plus an image number only when it has a picture or a scan. For
    // two pages where the second has a picture, the numbers are 6, 7 and 8, 9, 10, which gives
    // /Size 11.
    const int catalog = b.reserve(), tree = b.reserve(), info = b.reserve();
    const int regular = b.reserve(), bold = b.reserve();
    struct Numbers {
        int page, content, image;
    };
    std::vector<Numbers> numbers;
    for (const Page& page : pages) {
        const int pageNumber = b.reserve(), content = b.reserve();
        numbers.push_back({pageNumber, content, page.image || page.scan ? b.reserve() : 0});
    }

    b.object(catalog, "<< /Type /Catalog /Pages " + Builder::ref(tree) + " >>");
    QByteArray kids;
    for (const Numbers& n : numbers) {
        kids += (kids.isEmpty() ? "" : " ") + Builder::ref(n.page);
    }
    b.object(tree, "<< /Type /Pages /Kids [" + kids + "] /Count " +
                       QByteArray::number(pages.size()) + " >>");
    b.object(info, "<< /Title " + pdfString(doc.title) + " /Producer (Tessarine pdfgen) >>");
    b.object(regular,
             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    b.object(bold,
             "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold /Encoding "
             "/WinAnsiEncoding >>");

    for (int i = 0; i < pages.size(); ++i) {
        const Numbers& n = numbers[size_t(i)];
        // Both fonts are listed on every page, scan pages included.
        QByteArray resources =
            "/Font << /F1 " + Builder::ref(regular) + " /F2 " + Builder::ref(bold) + " >>";
        if (n.image) {
            resources += " /XObject << /Im1 " + Builder::ref(n.image) + " >>";
        }
        b.object(n.page, "<< /Type /Page /Parent " + Builder::ref(tree) + " /MediaBox [0 0 " +
                             num(width) + ' ' + num(height) + "] /Resources << " + resources +
                             " >> /Contents " + Builder::ref(n.content) + " >>");
        // A scan page draws its 1240x1754 grey picture stretched over the whole MediaBox, and the
        // page's title, lines and image flag are not used.
        if (pages[i].scan) {
            b.stream(n.content, "",
                     "q " + num(width) + " 0 0 " + num(height) + " 0 0 cm /Im1 Do Q\n");
            // Predictor 15 tells the reader that each row starts with its own PNG filter byte, as
            // scanRows and pictureRows write them. The page index is the variant, so each page's
            // picture differs.
            b.stream(n.image,
                     "/Type /XObject /Subtype /Image /Width " + QByteArray::number(kScanWidth) +
                         " /Height " + QByteArray::number(kScanHeight) +
                         " /ColorSpace /DeviceGray /BitsPerComponent 8 /Filter /FlateDecode"
                         " /DecodeParms << /Predictor 15 /Colors 1 /BitsPerComponent 8 /Columns " +
                         QByteArray::number(kScanWidth) + " >>",
                     flate(scanRows(i)));
            continue;
        }
        b.stream(n.content, "", pageContent(pages[i], width, height, n.image != 0));
        if (n.image) {
            b.stream(n.image,
                     "/Type /XObject /Subtype /Image /Width " + QByteArray::number(kImageWidth) +
                         " /Height " + QByteArray::number(kImageHeight) +
                         " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /FlateDecode"
                         " /DecodeParms << /Predictor 15 /Colors 3 /BitsPerComponent 8 /Columns " +
                         QByteArray::number(kImageWidth) + " >>",
                     flate(pictureRows(i)));
        }
    }
    return b.finish(catalog, info);
}

bool writePdf(const QString& path, const Document& doc, QString* error) {
    const QByteArray bytes = toPdf(doc);
    QFile file(path);
    // Truncate drops any longer earlier content at the same path.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error) {
            *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        }
        return false;
    }
    // A short write counts as a failure, the same as an error. The reason is taken before close.
    const bool ok = file.write(bytes) == bytes.size() && file.flush();
    const QString reason = file.errorString();
    file.close();
    if (!ok && error) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, reason);
    }
    return ok;
}

// A pageCount of zero or less gives no pages, and toPdf then writes one empty page.
Document simpleDocument(int pageCount, const QString& label) {
    Document doc;
    doc.title = label;
    for (int k = 1; k <= pageCount; ++k) {
        Page page;
        page.title = label;
        page.lines << QStringLiteral("%1 - page %2 of %3").arg(label).arg(k).arg(pageCount);
        doc.pages << page;
    }
    return doc;
}

Document textDocument(int pageCount, const QString& label) {
    static const QStringList words = {
        "the",      "converter", "renders", "each",    "page",     "of",      "a",
        "document", "at",        "three",   "hundred", "dots",     "per",     "inch",
        "and",      "separates", "text",    "from",    "pictures", "before",  "it",
        "writes",   "the",       "layers",  "into",    "one",      "bundled", "file"};
    Document doc;
    doc.title = label;
    // A fixed seed makes the text identical on every run. The seed carries over from page to page,
    // so the pages differ from one another.
    unsigned seed = 12345;
    for (int k = 1; k <= pageCount; ++k) {
        Page page;
        page.title = QStringLiteral("%1 - page %2 of %3").arg(label).arg(k).arg(pageCount);
        for (int line = 0; line < 4; ++line) {  // paragraphs, wrapped to about 20 lines
            QString paragraph;
            for (int w = 0; w < 70; ++w) {
                seed = seed * 1103515245u + 12345u;
                // Only bits 16 and up are used, since the low bits of this linear congruential
                // generator repeat with short periods.
                paragraph += words[int((seed >> 16) % words.size())] + QLatin1Char(' ');
            }
            // Each paragraph has 70 words; the trailing space is trimmed and a full stop added.
            page.lines << paragraph.trimmed() + QLatin1Char('.');
        }
        doc.pages << page;
    }
    return doc;
}

Document scannedDocument(int pageCount, const QString& label) {
    Document doc;
    // The label goes only into the document information; the pages carry nothing but the scan
    // flag.
    doc.title = label;
    for (int k = 1; k <= pageCount; ++k) {
        Page page;
        page.scan = true;
        doc.pages << page;
    }
    return doc;
}

}  // namespace pdfgen
