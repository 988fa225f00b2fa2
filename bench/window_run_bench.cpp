// SPDX-License-Identifier: GPL-3.0-or-later
// One conversion run through the window itself, offscreen: the real "Start Converting"
// handler on a shown main window, with the list filled and "Save results to this folder:"
// chosen. Prints the time from the click until the run has ended:
//
//     window_run_bench [--program-folder DIR] [--how-converted FILE] OUTPUT-FOLDER FILE...
//
// prints "seconds=<s> messages=<n>". With --how-converted, one line for each file as it ends
// is appended to FILE: how it was converted ("whole", "in N parts", ...). The window gets an empty
// temporary program folder (so the converter on the PATH is used, as on the command line) unless
// one is given, a temporary settings file and dialogs that answer OK without showing anything.

#include "core/batch/BatchRunner.h"
#include "core/documents/ReaderProgram.h"
#include "core/settings/SettingsStore.h"
#include "gui/AppContext.h"
#include "gui/ConversionRun.h"
#include "gui/MainWindow.h"
#include "gui/OutputOptions.h"
#include "gui/filelist/FileListModel.h"
#include "gui/shared/Dialogs.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

class OkDialogs : public Dialogs {
public:
    QStringList messages;
    MessageResult messageBox(QWidget*, const QString& text, const QString&, MessageButtons,
                             MessageIcon, bool) override {
        messages << text;
        return MessageResult::Ok;
    }
    QString inputBox(QWidget*, const QString&, const QString&, const QString&) override {
        return {};
    }
    QStringList openFiles(QWidget*, const QString&, const QString&) override { return {}; }
    QString browseForFolder(QWidget*, const QString&, const QString&) override { return {}; }
};

class NoDesktop : public DesktopServices {
public:
    void openUrl(const QString&) override {}
    void openFolder(const QString&) override {}
};

// Appends how each file of the run was converted to `path`, one line as each ends.
void writeHowConverted(const BatchRunner* runner, const QString& path) {
    QObject::connect(runner, &BatchRunner::fileEnded, runner, [runner, path](int index) {
        const std::optional<ConversionResult>& result = runner->result(index);
        const QString how = !result                          ? QStringLiteral("not converted")
                            : result->howConverted.isEmpty() ? QStringLiteral("whole")
                                                             : result->howConverted;
        QFile file(path);
        if (file.open(QIODevice::Append | QIODevice::Text)) {
            file.write(how.toUtf8() + '\n');
        }
    });
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    useReaderProgram(QStringLiteral(TESSARINE_READER));
    QStringList arguments = QApplication::arguments().mid(1);
    QTemporaryDir emptyFolder;
    QString programFolder = emptyFolder.path();
    QString howConvertedFile;
    while (arguments.size() > 1 && (arguments[0] == QStringLiteral("--program-folder") ||
                                    arguments[0] == QStringLiteral("--how-converted"))) {
        (arguments[0] == QStringLiteral("--program-folder") ? programFolder : howConvertedFile) =
            arguments[1];
        arguments = arguments.mid(2);
    }
    if (arguments.size() < 2) {
        std::fprintf(stderr,
                     "usage: window_run_bench [--program-folder DIR] [--how-converted FILE] "
                     "OUTPUT-FOLDER FILE...\n");
        return 2;
    }
    QTemporaryDir settingsFolder;
    SettingsStore settings(settingsFolder.filePath(QStringLiteral("settings.ini")));
    OkDialogs dialogs;
    NoDesktop desktop;

    AppContext context;
    context.programFolder = QDir::toNativeSeparators(programFolder);
    context.settings = &settings;
    context.dialogs = &dialogs;
    context.desktop = &desktop;
    context.drawChance = [] { return 50; };
    context.endProgram = [] {};

    MainWindow window(context);
    window.runStartUp();
    window.show();
    auto* list = window.findChild<FileListModel*>(QStringLiteral("fileList"));
    auto* start = window.findChild<QPushButton*>(QStringLiteral("startButton"));
    auto* run = window.findChild<ConversionRun*>(QStringLiteral("conversionRun"));
    auto* options = window.findChild<OutputOptions*>(QStringLiteral("outputOptions"));
    auto* folder = window.findChild<QLineEdit*>(QStringLiteral("outputFolderEdit"));
    if (!list || !start || !run || !options || !folder) {
        std::fprintf(stderr, "window_run_bench: the window lacks a part it needs\n");
        return 1;
    }
    for (const QString& file : arguments.mid(1)) {
        list->addRow(file);
    }
    options->setOption(SaveOption::ToFolder, true);
    folder->setText(arguments[0]);
    QApplication::processEvents();
    dialogs.messages.clear();

    QElapsedTimer timer;
    timer.start();
    QEventLoop untilEnd;
    QObject::connect(run, &ConversionRun::finished, &untilEnd, &QEventLoop::quit);
    start->click();
    const auto* runner = run->findChild<BatchRunner*>();
    if (runner && !howConvertedFile.isEmpty()) {
        writeHowConverted(runner, howConvertedFile);
    }
    if (run->isBusy()) {
        untilEnd.exec();
    }
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;

    std::printf("seconds=%.4f messages=%lld\n", seconds,
                static_cast<long long>(dialogs.messages.size()));
    if (dialogs.messages != QStringList{QStringLiteral("Done.")}) {
        std::fprintf(stderr, "window_run_bench: the run ended with: %s\n",
                     qPrintable(dialogs.messages.join(QStringLiteral(" | "))));
        return 1;
    }
    return 0;
}
