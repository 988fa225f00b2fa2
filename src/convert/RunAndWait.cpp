#include "convert/RunAndWait.h"

#include "convert/ConverterProcess.h"
#include "convert/WaitProgress.h"

#include <QEventLoop>
#include <QTimer>

#include <exception>

namespace {

constexpr int kPollMilliseconds = 100;

}  // namespace

int RunAndWait(ConverterProcess& process, const QString& program, const QStringList& arguments,
               std::optional<int> windowMode, ProgressBar* bar, const QString& baseText,
               int startValue, int fileCount) {
    (void)normalizeWindowMode(windowMode);

    if (!process.start(program, arguments)) {
        return process.startError() + kStartFailureBase;
    }

    WaitDisplay display(bar, baseText, startValue, fileCount);
    std::exception_ptr barFailure;
    QEventLoop loop;
    QTimer poll;
    poll.setTimerType(Qt::PreciseTimer);
    poll.setInterval(kPollMilliseconds);
    QObject::connect(&process, &ConverterProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (barFailure) {
            return;
        }
        try {
            display.tick();
        } catch (...) {
            barFailure = std::current_exception();
        }
    });
    poll.start();
    while (process.isRunning()) {
        // A loop that will not run any more (the application is quitting) returns -1 at
        // once; the converter is then ended instead of being waited for in a busy loop.
        if (loop.exec() == -1 && process.isRunning()) {
            process.stop();
        }
    }
    poll.stop();

    if (barFailure) {
        std::rethrow_exception(barFailure);
    }
    display.restore();
    return process.exitCode();
}
