// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdfgen/PdfWriter.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <vector>

namespace pdfgen {
namespace {

constexpr int kImageWidth = 300;
constexpr int kImageHeight = 200;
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
    while (textWidth(rest, size, bold) > width) {
        int fit = 1;
        while (fit < rest.size() && textWidth(rest.left(fit + 1), size, bold) <= width) {
            ++fit;
        }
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

double smooth(double edge) {
    return std::clamp(edge + 0.5, 0.0, 1.0);
}

// A landscape (sky, sun, two rows of hills) whose colours and shapes change with variant.
// Returned as PNG-predicted rows (filter byte "Sub" or "Up" plus RGB bytes) for Flate.
QByteArray pictureRows(int variant) {
    struct Palette {
        double skyTop[3], skyLow[3], sun[3], far[3], near[3];
    };
    static const Palette palettes[] = {
        {{40, 110, 160}, {170, 220, 225}, {255, 236, 160}, {70, 150, 140}, {20, 95, 90}},
        {{70, 40, 110}, {250, 160, 110}, {255, 220, 120}, {120, 70, 100}, {50, 35, 70}},
        {{20, 40, 80}, {90, 130, 170}, {235, 235, 250}, {40, 80, 100}, {15, 45, 60}},
        {{120, 180, 220}, {235, 240, 210}, {255, 250, 210}, {110, 160, 90}, {50, 110, 60}},
    };
    const Palette& p = palettes[((variant % 4) + 4) % 4];
    const double sunX = 50 + 45 * (((variant % 5) + 5) % 5);
    const double sunY = 55 + 8 * (variant % 3);
    const double sunR = 24;

    std::vector<unsigned char> rgb(size_t(kImageWidth) * kImageHeight * 3);
    for (int y = 0; y < kImageHeight; ++y) {
        for (int x = 0; x < kImageWidth; ++x) {
            const double t = double(y) / kImageHeight;
            double c[3];
            for (int k = 0; k < 3; ++k) {
                c[k] = p.skyTop[k] + (p.skyLow[k] - p.skyTop[k]) * t;
            }
            const double sun = smooth(sunR - std::hypot(x - sunX, y - sunY));
            const double farEdge =
                118 + 16 * std::sin(x * 0.021 + variant) + 7 * std::sin(x * 0.057 + 2.0 * variant);
            const double nearEdge = 152 + 12 * std::sin(x * 0.033 + 1.3 * variant + 1.0);
            const double far = smooth(y - farEdge);
            const double near = smooth(y - nearEdge);
            for (int k = 0; k < 3; ++k) {
                c[k] += (p.sun[k] - c[k]) * sun;
                c[k] += (p.far[k] * (1.0 - 0.2 * t) - c[k]) * far;
                c[k] += (p.near[k] - c[k]) * near;
                rgb[(size_t(y) * kImageWidth + x) * 3 + k] =
                    static_cast<unsigned char>(std::lround(std::clamp(c[k], 0.0, 255.0)));
            }
        }
    }

    const int stride = kImageWidth * 3;
    QByteArray rows;
    rows.reserve((stride + 1) * kImageHeight);
    for (int y = 0; y < kImageHeight; ++y) {
        const unsigned char* row = &rgb[size_t(y) * stride];
        const unsigned char* above = y > 0 ? row - stride : nullptr;
        QByteArray sub(stride, '\0'), up(stride, '\0');
        long subCost = 0, upCost = 0;
        for (int i = 0; i < stride; ++i) {
            const int left = i >= 3 ? row[i - 3] : 0;
            const int top = above ? above[i] : 0;
            sub[i] = char((row[i] - left) & 0xff);
            up[i] = char((row[i] - top) & 0xff);
            subCost += std::abs(int(static_cast<signed char>(sub[i])));
            upCost += std::abs(int(static_cast<signed char>(up[i])));
        }
        rows += char(subCost <= upCost ? 1 : 2);
        rows += subCost <= upCost ? sub : up;
    }
    return rows;
}

constexpr int kScanWidth = 1240;  // A4 at 150 dpi
constexpr int kScanHeight = 1754;

// A small deterministic hash for the grain of a scan.
unsigned grain(unsigned x, unsigned y, unsigned seed) {
    unsigned h = x * 374761393u + y * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// A grey page as a scanner gives it: grainy paper, a darker band at the binding edge, and
// lines of ink-dark word blobs, slightly skewed. Returned as PNG-predicted rows ("Up").
QByteArray scanRows(int variant) {
    std::vector<unsigned char> grey(size_t(kScanWidth) * kScanHeight);
    const double skew = 0.004 * ((variant % 5) - 2);
    for (int y = 0; y < kScanHeight; ++y) {
        for (int x = 0; x < kScanWidth; ++x) {
            double value = 232 + int(grain(x, y, variant) % 13) - 6;
            value -= 60 * std::exp(-x / 25.0);  // shadow of the binding
            grey[size_t(y) * kScanWidth + x] = static_cast<unsigned char>(value);
        }
    }
    // Word blobs: 44 lines of words between margins of 120 px.
    unsigned seed = 7919u * unsigned(variant + 1);
    for (int line = 0; line < 44; ++line) {
        const int baseline = 150 + line * 33;
        int x = 120 + (line % 7 == 0 ? 40 : 0);
        const int end = (line % 9 == 8) ? 600 + int(seed % 300) : kScanWidth - 120;
        while (x < end) {
            seed = seed * 1103515245u + 12345u;
            const int width = std::min(end - x, 18 + int((seed >> 8) % 90));
            for (int dy = -16; dy <= 4; ++dy) {
                for (int dx = 0; dx < width; ++dx) {
                    const int px = x + dx;
                    const int py = baseline + dy + int(skew * px);
                    if (py < 0 || py >= kScanHeight) {
                        continue;
                    }
                    // Letters: vertical strokes with gaps, ragged at the top.
                    const unsigned g = grain(px, py, seed);
                    const bool stroke = (dx % 9) < 5 && (dy > -12 || (dx % 17) < 4);
                    if (stroke && g % 7 != 0) {
                        grey[size_t(py) * kScanWidth + px] =
                            static_cast<unsigned char>(35 + g % 30);
                    }
                }
            }
            x += width + 12 + int((seed >> 20) % 8);
        }
    }
    QByteArray rows;
    rows.reserve(size_t(kScanWidth + 1) * kScanHeight);
    for (int y = 0; y < kScanHeight; ++y) {
        rows += char(2);  // "Up"
        for (int x = 0; x < kScanWidth; ++x) {
            const int above = y > 0 ? grey[size_t(y - 1) * kScanWidth + x] : 0;
            rows += char((grey[size_t(y) * kScanWidth + x] - above) & 0xff);
        }
    }
    return rows;
}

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
        offsets_.resize(std::max<size_t>(offsets_.size(), size_t(number) + 1));
        offsets_[number] = out_.size();
        out_ += QByteArray::number(number) + " 0 obj\n";
    }

    QByteArray out_ = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
    std::vector<qint64> offsets_;
    int count_ = 0;
};

QByteArray pageContent(const Page& page, double width, double height, bool withImage) {
    const double usable = width - 2 * kMargin;
    QByteArray out;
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
    const double width = doc.pageSize == PageSize::A4 ? 595 : 612;
    const double height = doc.pageSize == PageSize::A4 ? 842 : 792;
    const QList<Page> pages = doc.pages.isEmpty() ? QList<Page>{Page{}} : doc.pages;

    Builder b;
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
        QByteArray resources =
            "/Font << /F1 " + Builder::ref(regular) + " /F2 " + Builder::ref(bold) + " >>";
        if (n.image) {
            resources += " /XObject << /Im1 " + Builder::ref(n.image) + " >>";
        }
        b.object(n.page, "<< /Type /Page /Parent " + Builder::ref(tree) + " /MediaBox [0 0 " +
                             num(width) + ' ' + num(height) + "] /Resources << " + resources +
                             " >> /Contents " + Builder::ref(n.content) + " >>");
        if (pages[i].scan) {
            b.stream(n.content, "",
                     "q " + num(width) + " 0 0 " + num(height) + " 0 0 cm /Im1 Do Q\n");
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
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error) {
            *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        }
        return false;
    }
    const bool ok = file.write(bytes) == bytes.size() && file.flush();
    const QString reason = file.errorString();
    file.close();
    if (!ok && error) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, reason);
    }
    return ok;
}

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
    unsigned seed = 12345;
    for (int k = 1; k <= pageCount; ++k) {
        Page page;
        page.title = QStringLiteral("%1 - page %2 of %3").arg(label).arg(k).arg(pageCount);
        for (int line = 0; line < 4; ++line) {  // paragraphs, wrapped to about 20 lines
            QString paragraph;
            for (int w = 0; w < 70; ++w) {
                seed = seed * 1103515245u + 12345u;
                paragraph += words[int((seed >> 16) % words.size())] + QLatin1Char(' ');
            }
            page.lines << paragraph.trimmed() + QLatin1Char('.');
        }
        doc.pages << page;
    }
    return doc;
}

Document scannedDocument(int pageCount, const QString& label) {
    Document doc;
    doc.title = label;
    for (int k = 1; k <= pageCount; ++k) {
        Page page;
        page.scan = true;
        doc.pages << page;
    }
    return doc;
}

}  // namespace pdfgen
