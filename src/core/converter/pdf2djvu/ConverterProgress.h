// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// What pdf2djvu tells on its error output when run with -v: the document's name and a
// colon, then for each page a line "- page #12 -> #12" (the PDF page and the DjVu page it
// becomes) with indented details below it ("- image size: 2479x3508", "- 1931 bytes out";
// with threads only the page lines), and at the end one closing line with the figures:
// "0.002 bits/pixel; 0.394:1, -153.87% saved, 2582 bytes in, 6555 bytes out".

struct ConverterLine {
    enum class Kind {
        Other,       // anything else: a warning, an error
        Document,    // "name.pdf:"
        Page,        // "- page #N -> #M"
        PageDetail,  // a detail of the current page ("- ..."); bytesOut set for "- N bytes out"
        Closing,     // the figures at the end; bytesIn and bytesOut set
    };
    Kind kind = Kind::Other;
    int page = 0;        // Page: N, the PDF page
    int outputPage = 0;  // Page: M, the DjVu page
    qint64 bytesIn = -1;
    qint64 bytesOut = -1;
};

// Reads one line of the error output (with or without its indentation).
ConverterLine parseConverterLine(const QString& line);

// True for every line of -v output that only reports progress (never a failure reason).
bool isConverterProgressLine(const QString& line);

// Follows one converter run's -v output line by line and tells which pages are done. A page
// counts as done when its "bytes out" detail comes, when the next page line comes (the
// converter has moved on; with threads a page may then still be finishing, so the count
// may run one page per thread ahead), or with the closing line.
class ConverterPageProgress {
public:
    // The PDF pages that this line shows done, in order; usually none or one.
    QList<int> addLine(const QString& line);

    int pagesDone() const { return pagesDone_; }
    // True once the closing line has come: every page is done.
    bool hasEnded() const { return ended_; }
    // The closing line's figures; -1 before it.
    qint64 bytesIn() const { return bytesIn_; }
    qint64 bytesOut() const { return bytesOut_; }

private:
    QList<int> closeOpenPage();

    int openPage_ = 0;  // the page whose line came last and that is not done yet; 0 for none
    int pagesDone_ = 0;
    bool ended_ = false;
    qint64 bytesIn_ = -1;
    qint64 bytesOut_ = -1;
};
