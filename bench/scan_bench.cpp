// SPDX-License-Identifier: GPL-3.0-or-later
// Times the folder-tree scan into the file list (with a view attached and the rows handed over
// per folder, as in the window) against `find <tree> -type f` on the same generated tree, both
// with a warm cache.
//
//     scan_bench [files [folders]]      defaults: 50000 files in 2000 folders

#include "core/report/ErrorReport.h"
#include "core/report/ReportLocations.h"
#include "core/scan/FolderScan.h"
#include "gui/filelist/FileListModel.h"
#include "platform/FileSystem.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeView>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Reports go to the terminal; a benchmark never waits for a dialog.
class ScanReporter : public Reporter {
public:
    int messages = 0;
    void report(const RuntimeError& error, const QString&, int) override {
        ++messages;
        std::fprintf(stderr, "message: %s\n", qPrintable(error.description));
    }
};

// `folders` folders in two levels (about the square root of them at the top), the files
// spread evenly over them.
int makeTree(const QString& root, int files, int folders) {
    int top = 1;
    while ((top + 1) * (top + 1) <= folders) {
        ++top;
    }
    QStringList paths;
    for (int t = 0; t < top && paths.size() < folders; ++t) {
        const QString parent = QStringLiteral("%1/part%2").arg(root).arg(t, 3, 10, QChar(u'0'));
        paths << parent;
    }
    for (int t = 0; paths.size() < folders; t = (t + 1) % top) {
        paths << QStringLiteral("%1/sub%2").arg(paths[t]).arg(paths.size(), 5, 10, QChar(u'0'));
    }
    for (const QString& path : paths) {
        QDir().mkpath(path);
    }
    for (int i = 0; i < files; ++i) {
        const QString name = QStringLiteral("%1/document_%2.pdf")
                                 .arg(paths[i % paths.size()])
                                 .arg(i, 6, 10, QChar(u'0'));
        const int fd = ::open(QFile::encodeName(name).constData(), O_CREAT | O_WRONLY, 0644);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    return static_cast<int>(paths.size());
}

double seconds(const std::function<void()>& run) {
    QElapsedTimer timer;
    timer.start();
    run();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

double bestOfThree(const std::function<void()>& run) {
    run();  // warm the cache first
    double best = 1e30;
    for (int i = 0; i < 3; ++i) {
        best = std::min(best, seconds(run));
    }
    return best;
}

void runFind(const QString& root) {
    QProcess find;
    find.setStandardOutputFile(QProcess::nullDevice());
    find.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("f")});
    find.waitForFinished(-1);
}

// One scan as the window runs it: rows into the model that a visible view shows, and the
// window's events processed wherever the scan yields.
int runScan(const QString& root, ScanReporter& reporter) {
    FileListModel model;
    model.addColumn(QStringLiteral("PDF File(s)"));
    QTreeView view;
    view.setRootIsDecorated(false);
    view.setModel(&model);
    view.resize(520, 170);
    view.show();
    ScanContext context{FileSystem::native(), reporter,
                        [&](const QString& row) { model.addRow(row); },
                        [] { QCoreApplication::processEvents(); },
                        [&](const QStringList& rows) { model.addRows(rows); }};
    ReportingProcedure caller(reporter, reportLocation(ReportSite::AddFolder));
    addFolderTreeFiles(root, QStringLiteral("*.*"), context, caller);
    QCoreApplication::processEvents();
    return model.count();
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::max(1, atoi(argv[1])) : 50000;
    const int folders = argc > 2 ? std::max(1, atoi(argv[2])) : 2000;

    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder\n");
        return 1;
    }
    const QString root = dir.path() + QStringLiteral("/tree");
    const int made = makeTree(root, files, folders);
    std::printf("tree: %d files in %d folders\n", files, made);

    ScanReporter reporter;
    int rows = 0;
    const double scan = bestOfThree([&] { rows = runScan(root, reporter); });
    const double find = bestOfThree([&] { runFind(root); });

    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("scan: %.3f s, find: %.3f s, ratio %.2f, peak RSS %ld MB\n", scan, find,
                find > 0 ? scan / find : 0.0, usage.ru_maxrss / 1024);
    if (rows != files || reporter.messages != 0) {
        std::fprintf(stderr, "unexpected result: %d rows, %d messages\n", rows, reporter.messages);
        return 1;
    }
    return 0;
}
