// Writes the documents that the conversion benchmarks convert:
//
//     make_bench_data FOLDER [one-page-count [twenty-page-count]]    defaults: 40 and 5
//
// "short-NN.pdf" with one page each and "long-NN.pdf" with twenty pages each.

#include "pdfgen/PdfWriter.h"

#include <QDir>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const int shortCount = argc > 2 ? std::max(0, atoi(argv[2])) : 40;
    const int longCount = argc > 3 ? std::max(0, atoi(argv[3])) : 5;
    QDir().mkpath(folder);
    return writeSet(folder, QStringLiteral("short"), shortCount, 1) &&
                   writeSet(folder, QStringLiteral("long"), longCount, 20)
               ? 0
               : 1;
}
