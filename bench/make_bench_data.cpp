// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the documents that the conversion benchmarks convert:
//
//     make_bench_data FOLDER [one-page-count [twenty-page-count]]    defaults: 40 and 5
//
// "short-NN.pdf" with one page each and "long-NN.pdf" with twenty pages each. And the set of
// the thread benchmarks:
//
//     make_bench_data --mixed FOLDER [text-pages [scan-pages [one-page-count]]]
//                                                           defaults: 100, 12 and 20
//
// "book.pdf" with pages of running text, "scan.pdf" with image-only pages that look like a
// scanned text, and "page-NN.pdf" with one text page each. And books of running text of the
// given lengths, "book-NN.pdf":
//
//     make_bench_data --books FOLDER PAGES...

#include "pdfgen/PdfWriter.h"

#include <QDir>
#include <QGuiApplication>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

bool writeSet(const QString& folder, const QString& stem, int count, int pages) {
    for (int i = 1; i <= count; ++i) {
        const QString name = QStringLiteral("%1-%2").arg(stem).arg(i, 2, 10, QChar(u'0'));
        QString error;
        if (!pdfgen::writePdf(QDir(folder).filePath(name + QStringLiteral(".pdf")),
                              pdfgen::simpleDocument(pages, name), &error)) {
            std::fprintf(stderr, "make_bench_data: %s\n", qPrintable(error));
            return false;
        }
    }
    return true;
}

bool write(const QString& path, const pdfgen::Document& doc) {
    QString error;
    if (!pdfgen::writePdf(path, doc, &error)) {
        std::fprintf(stderr, "make_bench_data: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

int writeMixedSet(const QString& folder, int textPages, int scanPages, int singles) {
    QDir().mkpath(folder);
    const QDir dir(folder);
    if (!write(dir.filePath(QStringLiteral("book.pdf")),
               pdfgen::textDocument(textPages, QStringLiteral("book"))) ||
        !write(dir.filePath(QStringLiteral("scan.pdf")),
               pdfgen::scannedDocument(scanPages, QStringLiteral("scan")))) {
        return 1;
    }
    for (int i = 1; i <= singles; ++i) {
        const QString name = QStringLiteral("page-%1").arg(i, 2, 10, QChar(u'0'));
        if (!write(dir.filePath(name + QStringLiteral(".pdf")), pdfgen::textDocument(1, name))) {
            return 1;
        }
    }
    return 0;
}

int writeBooks(const QString& folder, const QStringList& pageCounts) {
    QDir().mkpath(folder);
    const QDir dir(folder);
    for (int i = 0; i < pageCounts.size(); ++i) {
        const QString name = QStringLiteral("book-%1").arg(i + 1, 2, 10, QChar(u'0'));
        const int pages = std::max(1, pageCounts[i].toInt());
        if (!write(dir.filePath(name + QStringLiteral(".pdf")),
                   pdfgen::textDocument(pages, name))) {
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_bench_data FOLDER [one-page [twenty-page]]\n");
        return 2;
    }
    if (std::string(argv[1]) == "--books") {
        if (argc < 4) {
            std::fprintf(stderr, "usage: make_bench_data --books FOLDER PAGES...\n");
            return 2;
        }
        QStringList pageCounts;
        for (int i = 3; i < argc; ++i) {
            pageCounts << QString::fromLocal8Bit(argv[i]);
        }
        return writeBooks(QString::fromLocal8Bit(argv[2]), pageCounts);
    }
    if (std::string(argv[1]) == "--mixed") {
        if (argc < 3) {
            std::fprintf(stderr, "usage: make_bench_data --mixed FOLDER [text [scan [one]]]\n");
            return 2;
        }
        return writeMixedSet(
            QString::fromLocal8Bit(argv[2]), argc > 3 ? std::max(1, atoi(argv[3])) : 100,
            argc > 4 ? std::max(1, atoi(argv[4])) : 12, argc > 5 ? std::max(0, atoi(argv[5])) : 20);
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int shortCount = argc > 2 ? std::max(0, atoi(argv[2])) : 40;
    const int longCount = argc > 3 ? std::max(0, atoi(argv[3])) : 5;
    QDir().mkpath(folder);
    return writeSet(folder, QStringLiteral("short"), shortCount, 1) &&
                   writeSet(folder, QStringLiteral("long"), longCount, 20)
               ? 0
               : 1;
}
