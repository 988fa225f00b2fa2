// SPDX-License-Identifier: GPL-3.0-or-later
#include "LinkedPdf.h"

#include <QList>

namespace {

// The builder appends objects to out_ in call order and records each object's byte offset for the
// xref table that finish() writes. finish() must come after the last add, since it appends the
// table and trailer.
class LinkedPdfBuilder {
public:
    void add(int number, const QByteArray& body) {
        // The offset list grows to cover this number; numbers never added, such as 7 to 9 here,
        // keep offset 0.
        offsets_.resize(std::max<qsizetype>(offsets_.size(), number + 1));
        // The offset is where "N 0 obj" starts, counted after the header line already in out_.
        offsets_[number] = out_.size();
        out_ += QByteArray::number(number) + " 0 obj\n" + body + "\nendobj\n";
    }
    void addStream(int number, const QByteArray& dictionary, const QByteArray& data) {
        // Length is the byte count of the raw data between "stream" and "endstream".
        add(number, "<< " + dictionary + " /Length " + QByteArray::number(data.size()) +
                        " >>\nstream\n" + data + "\nendstream");
    }
    QByteArray finish(int root, int info) {
        const qsizetype xref = out_.size();
        // The table begins at object 0, the free entry, and its count is the highest object number
        // plus one.
        out_ += "xref\n0 " + QByteArray::number(offsets_.size()) + "\n0000000000 65535 f \n";
        for (qsizetype i = 1; i < offsets_.size(); ++i) {
            // Offsets are zero-padded to the 10 digits an xref entry takes.
            out_ += QByteArray::number(offsets_[i]).rightJustified(10, '0') + " 00000 n \n";
        }
        out_ += "trailer\n<< /Size " + QByteArray::number(offsets_.size()) + " /Root " + ref(root) +
                " /Info " + ref(info) + " >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
        return out_;
    }
    static QByteArray ref(int number) { return QByteArray::number(number) + " 0 R"; }

private:
    QByteArray out_ = "%PDF-1.4\n";
    QList<qsizetype> offsets_;
};

// Objects: 1 catalog, 2 page tree, 3 outline root, 4 information, 5 font, 6 picture;
// then for page k (from 0) its page at 10 + 3k, content at 11 + 3k, outline entry at 12 + 3k.
int pageObject(int k) {
    // For example, page k = 2 has its page object at 16, its content at 17 and its outline entry
    // at 18.
    return 10 + 3 * k;
}

// The data is 64 by 48 pixels with 3 bytes each, 9216 bytes in all, matching the image's Width,
// Height and 8 bits per component.
QByteArray picture() {
    QByteArray rgb;
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 64; ++x) {
            rgb += char(x * 4);
            rgb += char(y * 5);
            rgb += char((x ^ y) * 8);
        }
    }
    return rgb;
}

QByteArray pageBody(int k, int pages) {
    // With 6 pages, page 0 links to page 5 and page 5 links to page 0.
    const int target = pages - 1 - k;  // the page at the other end
    const QByteArray link =
        "<< /Type /Annot /Subtype /Link /Rect [72 600 300 630] /Border [0 0 1] "
        "/Dest [" +
        LinkedPdfBuilder::ref(pageObject(target)) + " /Fit] >>";
    return "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 420 595] /Resources << /Font << /F1 "
           "5 0 R >> /XObject << /Im1 6 0 R >> >> /Contents " +
           LinkedPdfBuilder::ref(pageObject(k) + 1) + " /Annots [" + link + "] >>";
}

QByteArray pageContent(int k, int pages) {
    const QByteArray n = QByteArray::number(k + 1);
    // The text "Go to page pages - k" names the link target counted from 1. For example, k = 0 of
    // 6 gives "Go to page 6 of 6".
    return "BT /F1 24 Tf 72 520 Td (Chapter " + n + ") Tj 0 -40 Td /F1 12 Tf (Go to page " +
           QByteArray::number(pages - k) + " of " + QByteArray::number(pages) +
           ") Tj ET q 128 0 0 96 72 300 cm /Im1 Do Q";
}

// Every second page opens a chapter in the outline; the page after it is a section of it.
QByteArray outlineEntry(int k, int pages) {
    // Even k is a chapter under the outline root; odd k is a section whose parent is the entry of
    // k - 1.
    const bool chapter = k % 2 == 0;
    QByteArray body =
        "<< /Title (" + QByteArray(chapter ? "Chapter " : "Section ") + QByteArray::number(k + 1) +
        ") /Dest [" + LinkedPdfBuilder::ref(pageObject(k)) + " /Fit] /Parent " +
        (chapter ? QByteArray("3 0 R") : LinkedPdfBuilder::ref(pageObject(k - 1) + 2));
    // A chapter gets its one section only when a next page exists. With 7 pages, chapter 6 has
    // none.
    if (chapter && k + 1 < pages) {
        const QByteArray section = LinkedPdfBuilder::ref(pageObject(k + 1) + 2);
        body += " /First " + section + " /Last " + section + " /Count 1";
    }
    // Chapters are two pages apart, so Prev and Next point to k - 2 and k + 2.
    if (chapter && k >= 2) {
        body += " /Prev " + LinkedPdfBuilder::ref(pageObject(k - 2) + 2);
    }
    if (chapter && k + 2 < pages) {
        body += " /Next " + LinkedPdfBuilder::ref(pageObject(k + 2) + 2);
    }
    return body + " >>";
}

}  // namespace

QByteArray linkedPdf(int pages) {
    LinkedPdfBuilder b;
    QByteArray kids;
    for (int k = 0; k < pages; ++k) {
        kids += LinkedPdfBuilder::ref(pageObject(k)) + ' ';
    }
    // The last chapter is the last even page index. For example, 6 pages give 4 and 7 pages give
    // 6.
    const int lastChapter = (pages - 1) / 2 * 2;
    b.add(1,
          "<< /Type /Catalog /Pages 2 0 R /Outlines 3 0 R /PageMode /UseOutlines "
          "/PageLabels << /Nums [0 << /S /r >> 2 << /S /D >>] >> >>");
    b.add(2, "<< /Type /Pages /Kids [" + kids + "] /Count " + QByteArray::number(pages) + " >>");
    // Every page has exactly one outline entry, so the total count equals the number of pages.
    b.add(3, "<< /Type /Outlines /First " + LinkedPdfBuilder::ref(pageObject(0) + 2) + " /Last " +
                 LinkedPdfBuilder::ref(pageObject(lastChapter) + 2) + " /Count " +
                 QByteArray::number(pages) + " >>");
    b.add(4,
          "<< /Title (Linked pages) /Author (Tessarine tests) /Subject (A join) "
          "/CreationDate (D:20240102030405Z) /ModDate (D:20240203040506Z) >>");
    b.add(5, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>");
    b.addStream(6,
                "/Type /XObject /Subtype /Image /Width 64 /Height 48 /ColorSpace /DeviceRGB "
                "/BitsPerComponent 8",
                picture());
    for (int k = 0; k < pages; ++k) {
        b.add(pageObject(k), pageBody(k, pages));
        b.addStream(pageObject(k) + 1, "", pageContent(k, pages));
        b.add(pageObject(k) + 2, outlineEntry(k, pages));
    }
    // Object 1 is passed as the catalog (Root) and object 4 as the document information (Info).
    return b.finish(1, 4);
}
