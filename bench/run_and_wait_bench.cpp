// How much waiting through RunAndWait adds to a short converter run, against starting the
// same program with a plain blocking QProcess. The 100 ms poll must not show: the ratio
// should stay near 1, far from the 2 to 3 that polling for the end would give.

#include "app/ProgressBar.h"
#include "convert/ConverterProcess.h"
#include "convert/RunAndWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const QString program = QStandardPaths::findExecutable("sleep");
    const QStringList arguments = {"0.05"};

    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < runs; ++i) {
        QProcess process;
        process.start(program, arguments);
        process.waitForFinished(-1);
    }
    const double baseline = static_cast<double>(timer.nsecsElapsed()) / runs;

    ProgressBar bar;
    timer.restart();
    for (int i = 0; i < runs; ++i) {
        ConverterProcess process;
        RunAndWait(process, program, arguments, 0, &bar, "Processing: x.pdf", 100, 1);
    }
    const double waited = static_cast<double>(timer.nsecsElapsed()) / runs;

    std::printf("RunAndWait on a 50 ms program, %d runs\n", runs);
    std::printf("  plain QProcess wait   1.00\n");
    std::printf("  RunAndWait            %.2f\n", waited / baseline);
    return 0;
}
