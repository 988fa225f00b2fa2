// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the files the program expects beside its executable: the hand pointer HAND-M.CUR,
// the row-dragging pointer drag.ico, the program icon tessarine.ico and the sample
// documents in Samples/; or, with --icon-theme, the program's icon as an icon theme
// folder for the desktop's menus.
// Usage: assetgen <output folder>
//        assetgen --icon-theme <theme folder> <icon name>

#include "assetgen/IconTheme.h"
#include "gui/AppIcon.h"
#include "pdfgen/PdfWriter.h"

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>

#include <cstdio>
#include <iterator>

namespace {

// One image of an icon or cursor file; iconFile writes the hotspot only for type 2.
struct IconImage {
    QImage image;
    QPoint hotspot;  // used by cursor files only
};

// The image is PNG-encoded into memory; iconFile uses this for images 256 pixels wide or more.
QByteArray pngPayload(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A classic icon bitmap: BITMAPINFOHEADER with double height, 32-bit BGRA rows bottom-up,
// then the 1-bit AND mask (set where the image is transparent), rows padded to 4 bytes.
QByteArray bmpPayload(const QImage& source) {
    // After conversion to ARGB32, each scan line can be read as an array of QRgb values.
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    // A mask row holds one bit per pixel, rounded up to whole 32-bit words: width 32 gives 4
    // bytes, and width 48 gives 8.
    const int maskStride = (w + 31) / 32 * 4;
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // A 40-byte BITMAPINFOHEADER. The height is doubled to cover the colour rows plus the mask,
    // with 1 plane, 32 bits and no compression. The image size is the colour bytes plus the mask
    // bytes, so 32×32 gives 4096 + 128 = 4224. The resolution and palette fields are zero.
    out << quint32(40) << qint32(w) << qint32(2 * h) << quint16(1) << quint16(32) << quint32(0)
        << quint32(w * h * 4 + maskStride * h) << qint32(0) << qint32(0) << quint32(0)
        << quint32(0);
    // The rows go bottom-up, and each pixel is written in the byte order blue, green, red, alpha.
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            out << quint8(qBlue(line[x])) << quint8(qGreen(line[x])) << quint8(qRed(line[x]))
                << quint8(qAlpha(line[x]));
        }
    }
    // The mask rows are also bottom-up, with a pixel's bit set when its alpha is below 128.
    for (int y = h - 1; y >= 0; --y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray row(maskStride, '\0');
        for (int x = 0; x < w; ++x) {
            if (qAlpha(line[x]) < 128) {
                // The most significant bit comes first: x = 0 sets 0x80 in byte 0, and x = 9 sets
                // 0x40 in byte 1.
                row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
            }
        }
        // writeRawData adds no length prefix, unlike streaming a QByteArray with <<.
        out.writeRawData(row.constData(), row.size());
    }
    return bytes;
}

// An ICO (type 1) or CUR (type 2) file. Images of 256 pixels are stored as PNG, smaller
// ones as bitmaps. In a cursor the directory entry holds the hotspot instead of the
// planes and bit count.
QByteArray iconFile(quint16 type, const QList<IconImage>& images) {
    // All payloads are encoded first, because the directory needs each payload's size and offset
    // before any payload bytes.
    QList<QByteArray> payloads;
    for (const IconImage& entry : images) {
        payloads << (entry.image.width() >= 256 ? pngPayload(entry.image)
                                                : bmpPayload(entry.image));
    }
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    // The file header holds a reserved zero, the type, and the number of images.
    out << quint16(0) << type << quint16(images.size());
    // The first payload follows the 6-byte header and the 16-byte directory entries, so three
    // images put it at 6 + 48 = 54.
    quint32 offset = 6 + 16 * images.size();
    for (int i = 0; i < images.size(); ++i) {
        const QImage& image = images[i].image;
        // A width or height of 256 does not fit in a byte and is stored as 0. The colour count and
        // the reserved byte are zero.
        out << quint8(image.width() >= 256 ? 0 : image.width())
            << quint8(image.height() >= 256 ? 0 : image.height()) << quint8(0) << quint8(0);
        if (type == 2) {
            out << quint16(images[i].hotspot.x()) << quint16(images[i].hotspot.y());
        } else {
            out << quint16(1) << quint16(32);
        }
        // Each entry ends with its payload's size and offset, and the next payload starts right
        // after this one.
        out << quint32(payloads[i].size()) << offset;
        offset += payloads[i].size();
    }
    for (const QByteArray& payload : payloads) {
        out.writeRawData(payload.constData(), payload.size());
    }
    return bytes;
}

// The canvas is fully transparent, so every pixel left unpainted is masked out in the bitmap's AND
// mask.
QImage blankPointer() {
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    return image;
}

QPainterPath roundedRect(double x, double y, double w, double h, double r) {
    QPainterPath path;
    path.addRoundedRect(QRectF(x, y, w, h), r, r);
    return path;
}

// A white pointing hand with a black outline; the index fingertip is at (11, 1).
IconImage drawHandPointer() {
    // The fingers, palm and wrist are rounded rectangles united into one outline.
    QPainterPath hand = roundedRect(9, 1, 5, 19, 2.5);         // index finger
    hand = hand.united(roundedRect(14, 9, 4.5, 12, 2.25));     // middle finger
    hand = hand.united(roundedRect(18.5, 10, 4.5, 11, 2.25));  // ring finger
    hand = hand.united(roundedRect(23, 12, 4, 10, 2));         // little finger
    hand = hand.united(roundedRect(9, 15, 18, 11, 3));         // palm
    hand = hand.united(roundedRect(11, 22, 15, 8, 2));         // wrist
    QPainterPath thumbLine;
    thumbLine.moveTo(4, 15);
    thumbLine.lineTo(10, 22);
    // The stroker turns the thumb's line into a filled shape 5 units wide with round ends, so that
    // it can join the union. simplified() then merges the overlapping parts, so that the black pen
    // traces only the outer edge.
    QPainterPathStroker stroker;
    stroker.setWidth(5);
    stroker.setCapStyle(Qt::RoundCap);
    hand = hand.united(stroker.createStroke(thumbLine)).simplified();

    QImage image = blankPointer();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(0.5, 0.5);  // one-pixel lines on pixel centres stay sharp
    p.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::white);
    p.drawPath(hand);
    p.drawLine(QPointF(14, 12), QPointF(14, 16));  // creases between the fingers
    p.drawLine(QPointF(18.5, 13), QPointF(18.5, 16));
    p.drawLine(QPointF(23, 15), QPointF(23, 17));
    p.drawLine(QPointF(12, 29), QPointF(25, 29));  // the cuff
    p.end();
    // The hotspot is the index fingertip, the pixel that does the pointing.
    return {image, QPoint(11, 1)};
}

// An up-and-down arrow beside a small page, shown while a list row is dragged.
QImage drawDragPointer() {
    QImage image = blankPointer();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(0.5, 0.5);
    p.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));

    // The page's top right corner is cut from (25, 7) to (29, 11), and the two lines drawn after
    // it form the fold.
    QPainterPath page;
    page.moveTo(15, 7);
    page.lineTo(25, 7);
    page.lineTo(29, 11);
    page.lineTo(29, 26);
    page.lineTo(15, 26);
    page.closeSubpath();
    p.setBrush(Qt::white);
    p.drawPath(page);
    p.drawLine(QPointF(25, 7), QPointF(25, 11));
    p.drawLine(QPointF(25, 11), QPointF(29, 11));
    p.setPen(QPen(QColor(17, 132, 130), 1.0));
    for (int y : {14, 17, 20, 23}) {
        // The first text line ends at x = 23 and the other three at x = 26.
        p.drawLine(QPointF(18, y), QPointF(y == 14 ? 23 : 26, y));
    }

    // The double arrow has tips at (8, 1) and (8, 30), and a shaft from x = 6 to x = 10 between y
    // = 7 and y = 24.
    const QPointF arrow[] = {{8, 1},  {14, 7}, {10, 7}, {10, 24}, {14, 24},
                             {8, 30}, {2, 24}, {6, 24}, {6, 7},   {2, 7}};
    p.setPen(QPen(Qt::white, 1.0, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    p.setBrush(Qt::black);
    p.drawPolygon(arrow, int(std::size(arrow)));
    p.end();
    return image;
}

// A sample page with a title, its lines (an empty string leaves a blank line) and an optional
// picture.
pdfgen::Page page(const QString& title, const QStringList& lines, bool image = false) {
    pdfgen::Page result;
    result.title = title;
    result.lines = lines;
    result.image = image;
    return result;
}

// Four documents; generate names each file after its document's title.
QList<pdfgen::Document> sampleDocuments() {
    pdfgen::Document welcome;
    welcome.title = "Welcome to Tessarine Studio";
    welcome.pages << page(welcome.title,
                          {"Tessarine Studio turns PDF documents into DjVu files.", "",
                           "DjVu keeps scanned pages small and quick to open, which suits books, "
                           "manuals, magazines and archives of paper documents.",
                           "",
                           "This file is one of the samples that come with the program. Press "
                           "\"Load Sample/Example Files\" to put all samples into the list, "
                           "then press \"Start Converting\" for a first conversion."},
                          true)
                  << page(
                         "Filling the list",
                         {"\"Add PDF File(s)\" opens the file dialog; choose one file or many.", "",
                          "\"Add All PDF File(s) In Folder\" asks for a file extension and a "
                          "folder, and adds every matching file in that folder and in all of "
                          "its sub-folders.",
                          "",
                          "Files and folders can also be dropped onto the list from the file "
                          "browser.",
                          "",
                          "Drag a row up or down to change the order of conversion. A "
                          "double-click or the Delete key removes a row; \"Clear List\" "
                          "empties the list."});

    pdfgen::Document how;
    how.title = "How conversion works";
    how.pages << page(how.title,
                      {"Every row of the list is converted in turn, from top to bottom.", "",
                       "For each file the program starts the converter pdf2djvu, waits until "
                       "it has finished and moves on to the next row. The progress bar shows "
                       "which file is being processed.",
                       "", "When the last file is done, the message \"Done.\" appears."})
              << page("Where the results go",
                      {"\"Save results to this folder:\" puts every result into the folder "
                       "typed in the box, or chosen with the \"...\" button.",
                       "",
                       "\"Save results in folder of original file\" puts each result next to "
                       "its source file.",
                       "",
                       "Each result keeps the name of its source file, with the extension "
                       ".djvu: report.pdf becomes report.djvu."})
              << page("Good to know",
                      {"An existing result of the same name is replaced.", "",
                       "The program remembers the chosen folder and save option for the next "
                       "start.",
                       "",
                       "Scanned pages shrink the most: DjVu separates the text layer from the "
                       "background picture and compresses each one in its own way."});

    pdfgen::Document book;
    book.title = "Scanned book excerpt";
    const QStringList chapters = {"The lighthouse keeper", "Across the bay", "Winter evenings",
                                  "The return"};
    const QStringList paragraphs = {
        "The morning came slowly over the water. Gulls circled the old tower while the keeper "
        "climbed the stairs once more, counting each step as he had done for thirty years.",
        "From the gallery he could see the whole bay: the fishing boats at their moorings, the "
        "church on the hill and, far out, the grey line where the sea met the sky.",
        "He wrote the weather into the log in his small, careful hand. Wind from the west, a "
        "light swell, visibility good. Nothing else had happened, and he wrote that too.",
        "In the afternoon the supply boat brought letters, oil for the lamp and a parcel of "
        "books, which he carried up to the kitchen and unpacked one by one."};
    // Each chapter fills two pages. Chapter i takes paragraphs i, i+1 and i+2 (wrapping at 4) on
    // its first page and i+3, i+4 and i+5 on its second, so chapter 1 gets 1, 2, 3 and then 0, 1,
    // 2.
    for (int i = 0; i < chapters.size(); ++i) {
        const QString heading = QStringLiteral("Chapter %1: %2").arg(i + 1).arg(chapters[i]);
        QStringList first, second;
        for (int k = 0; k < 3; ++k) {
            first << paragraphs[(i + k) % paragraphs.size()] << "";
            second << paragraphs[(i + k + 3) % paragraphs.size()] << "";
        }
        // The second page of chapter i ends with the page number 2i + 2, giving 2, 4, 6 and 8.
        second << QStringLiteral("- %1 -").arg(2 * i + 2);
        // Chapters 0 and 2 have a picture on their first page, and second pages have no title.
        book.pages << page(heading, first, i % 2 == 0) << page(QString(), second);
    }

    pdfgen::Document demo;
    demo.title = "Image page demo";
    demo.pages << page(demo.title,
                       {"A page with a colour picture. DjVu stores such pictures as a "
                        "background layer at reduced resolution, while text stays sharp in "
                        "its own layer."},
                       true)
               << page("A second picture",
                       {"Each picture page of this sample is drawn in "
                        "different colours."},
                       true);
    // Only this sample uses Letter pages; the others keep the default page size.
    demo.pageSize = pdfgen::PageSize::Letter;
    return {welcome, how, book, demo};
}

// The file is truncated and rewritten, and a short write or a failed flush counts as failure. The
// folder is not created here, so it must already exist.
bool writeFile(const QString& path, const QByteArray& bytes, QString* error) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        *error = QStringLiteral("Cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

bool generate(const QString& folder, QString* error) {
    QDir dir(folder);
    // mkpath also creates the output folder itself when it is missing, so that every later write
    // has a folder to land in.
    if (!dir.mkpath(QStringLiteral("Samples"))) {
        *error = QStringLiteral("Cannot create %1").arg(dir.filePath(QStringLiteral("Samples")));
        return false;
    }
    QList<IconImage> appIcon;
    // The program icon holds one image per size from applicationIconSizes, with no hotspot.
    for (int size : applicationIconSizes()) {
        appIcon << IconImage{drawApplicationIconImage(size), QPoint()};
    }
    // The three pointer and icon files are written in order, and the chain of || stops at the
    // first failure with error already set.
    if (!writeFile(dir.filePath("HAND-M.CUR"), iconFile(2, {drawHandPointer()}), error) ||
        !writeFile(dir.filePath("drag.ico"), iconFile(1, {{drawDragPointer(), QPoint()}}), error) ||
        !writeFile(dir.filePath("tessarine.ico"), iconFile(1, appIcon), error)) {
        return false;
    }
    for (const pdfgen::Document& doc : sampleDocuments()) {
        // The file name comes from the title, for example "Samples/How conversion works.pdf".
        if (!pdfgen::writePdf(dir.filePath("Samples/" + doc.title + ".pdf"), doc, error)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Theme mode needs exactly four arguments, the program name and "--icon-theme" included; the
    // plain mode needs exactly two.
    const bool iconTheme = args.size() == 4 && args[1] == QStringLiteral("--icon-theme");
    if (args.size() != 2 && !iconTheme) {
        std::fprintf(stderr,
                     "usage: assetgen <output folder>\n"
                     "       assetgen --icon-theme <theme folder> <icon name>\n");
        // Exit status 2 marks a usage error, 1 a failed write and 0 success.
        return 2;
    }
    QString error;
    // Only the chosen mode's writer runs, and its error text is printed with the program's name.
    if (iconTheme ? !writeIconTheme(args[2], args[3], &error) : !generate(args[1], &error)) {
        std::fprintf(stderr, "assetgen: %s\n", qPrintable(error));
        return 1;
    }
    return 0;
}
