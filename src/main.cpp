// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLine.h"
#include "cli/CommandLineMain.h"
#include "core/AppInfo.h"
#include "core/converter/ConverterProcess.h"
#include "core/settings/SettingsStore.h"
#include "gui/AppContext.h"
#include "gui/AppIcon.h"
#include "gui/LeanFusionStyle.h"
#include "gui/MainWindow.h"
#include "gui/SignalClose.h"
#include "gui/WindowStart.h"
#include "gui/WindowSystemCheck.h"
#include "gui/shared/Dialogs.h"
#include "platform/StopSignals.h"

#include <QApplication>
#include <QEvent>
#include <QProcessEnvironment>

namespace {

QStringList argumentList(int argc, char** argv) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        arguments << QString::fromLocal8Bit(argv[i]);
    }
    return arguments;
}

// Ends the program once the window has been painted for the first time (for measuring the
// start-up).
class QuitAfterFirstPaint : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            // The loop ends once this drawing is done, before the work that waits for the
            // first drawing (the converter's help): what is timed is the window shown.
            QCoreApplication::exit(0);
        }
        return false;
    }
};

}  // namespace

int main(int argc, char** argv) {
    // The command-line mode is decided before any application object exists: it must run
    // where no window system is available.
    const QStringList arguments = argumentList(argc, argv);
    if (wantsCommandLineMode(arguments)) {
        return runCommandLine(argc, argv);
    }
    // So is a mistake on the window's command line, and so is the want of a display (Qt's
    // own answer to that would be an abort): both are usage errors, told without a display.
    const QString program = QString::fromLocal8Bit(argc > 0 ? argv[0] : "tessarine-studio");
    const WindowCommandLine checked =
        parseWindowCommandLine(QStringList{program} + withoutToolkitOptions(arguments));
    QString refusal = checked.error;
    if (refusal.isEmpty() &&
        !windowSystemAvailable(arguments, QProcessEnvironment::systemEnvironment())) {
        refusal = noWindowSystemMessage();
    }
    if (!refusal.isEmpty()) {
        QCoreApplication app(argc, argv);
        setApplicationIdentity();
        return usageError(refusal);
    }

    QApplication app(argc, argv);
    setApplicationIdentity();
    setWindowIdentity();
    // The application object has taken out Qt's own options: what is left is authoritative.
    const WindowCommandLine command = parseWindowCommandLine(QCoreApplication::arguments());
    if (!command.error.isEmpty()) {
        return usageError(command.error);
    }
    QApplication::setWindowIcon(drawApplicationIcon());
    useLeanFusionStyle();

    // Stop signals are watched before anything may ask a question: a warning of the start-up
    // (damaged settings) is rejected by a stop, and the window then never runs.
    StopSignals stopSignals;
    AppContext context = productionContext();
    MainWindow window(context);
    closeOnStopSignal(window, stopSignals);
    context.settings->setProblemHandler([&window, &context](const QString& problem) {
        context.dialogs->messageBox(&window, problem, window.applicationTitle(), MessageButtons::Ok,
                                    MessageIcon::Warning);
    });
    QuitAfterFirstPaint quitter;
    if (command.quitAfterShow) {
        window.installEventFilter(&quitter);
    }
    if (StopSignals::received() == 0) {
        startWindow(window, command.paths);
    }
    // A stop during the start-up ended only the loops of its dialogs: the application's own
    // loop is not entered then.
    const int status = StopSignals::received() == 0 ? app.exec() : 0;
    ConverterProcess::stopAll();
    return StopSignals::received() != 0 ? 128 + StopSignals::received() : status;
}
