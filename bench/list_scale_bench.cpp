// SPDX-License-Identifier: GPL-3.0-or-later
// How the file list copes with a huge number of rows: appending them one by one through
// FileListModel::addRow with a shown FileListView attached (offscreen), letting the
// view catch up, then clearing the list. The baseline appends the same texts to a bare
// QStringList and clears it. Each part runs in a process of its own, so that each has its
// own peak memory:
//
//     list_scale_bench [rows]              default 1,000,000; prints both and the ratios
//     list_scale_bench --part list|bare N  one part; prints "seconds=<s> peak_kb=<kb>"

#include "gui/filelist/FileListModel.h"
#include "gui/filelist/FileListView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Paths of the length and shape a real scan gives.
QString rowText(int i) {
    return QStringLiteral("/home/user/Documents/Archive %1/Scans/document_%2.pdf")
        .arg(i / 1000, 4, 10, QChar(u'0'))
        .arg(i, 7, 10, QChar(u'0'));
}

long peakKb() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

double runList(int rows) {
    FileListModel model;
    model.addColumn(QStringLiteral("PDF File(s)"));
    FileListView view;
    view.setModel(&model);
    view.resize(520, 300);
    view.show();
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < rows; ++i) {
        model.addRow(rowText(i));
    }
    QApplication::processEvents();  // the view lays out and paints the new rows
    model.clear();
    QApplication::processEvents();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

double runBare(int rows) {
    QElapsedTimer timer;
    timer.start();
    QStringList list;
    for (int i = 0; i < rows; ++i) {
        list.append(rowText(i));
    }
    list.clear();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

struct Figures {
    double seconds = -1;
    long peakKb = -1;
};

Figures runPart(const char* program, const char* part, int rows) {
    QProcess process;
    process.start(QString::fromLocal8Bit(program),
                  {QStringLiteral("--part"), QString::fromLatin1(part), QString::number(rows)});
    process.waitForFinished(-1);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    const auto match =
        QRegularExpression(QStringLiteral("seconds=([0-9.]+) peak_kb=([0-9]+)")).match(out);
    Figures figures;
    if (match.hasMatch()) {
        figures.seconds = match.captured(1).toDouble();
        figures.peakKb = match.captured(2).toLong();
    }
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--part") == 0) {
        const int rows = std::atoi(argv[3]);
        const double seconds = std::strcmp(argv[2], "list") == 0 ? runList(rows) : runBare(rows);
        std::printf("seconds=%.4f peak_kb=%ld\n", seconds, peakKb());
        return 0;
    }
    const int rows = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000000;
    const Figures bare = runPart(argv[0], "bare", rows);
    const Figures list = runPart(argv[0], "list", rows);
    if (bare.seconds <= 0 || list.seconds < 0) {
        std::fprintf(stderr, "list_scale_bench: a part failed\n");
        return 1;
    }
    std::printf("list scale, %d rows appended and cleared\n", rows);
    std::printf("  QStringList baseline   %.2f s  %.0f ns/row  peak %ld MB\n", bare.seconds,
                bare.seconds * 1e9 / rows, bare.peakKb / 1024);
    std::printf("  FileListModel + view   %.2f s  %.0f ns/row  peak %ld MB\n", list.seconds,
                list.seconds * 1e9 / rows, list.peakKb / 1024);
    std::printf("  ratio time %.2f, peak memory %.2f\n", list.seconds / bare.seconds,
                static_cast<double>(list.peakKb) / static_cast<double>(bare.peakKb));
    std::printf("RESULT list_seconds=%.4f list_peak_kb=%ld bare_seconds=%.4f bare_peak_kb=%ld\n",
                list.seconds, list.peakKb, bare.seconds, bare.peakKb);
    return 0;
}
