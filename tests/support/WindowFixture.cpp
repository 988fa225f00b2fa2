// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/WindowFixture.h"

#include "gui/ConversionRun.h"
#include "gui/ProgressBar.h"
#include "gui/filelist/FileListModel.h"
#include "gui/filelist/FileListView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <stdexcept>

namespace {

// findChild searches every level below the window by object name; throwing instead of returning
// null makes a test fail with the missing part's name.
template <typename T>
T& part(MainWindow& w, const char* name) {
    T* found = w.findChild<T*>(QString::fromLatin1(name));
    if (!found) {
        throw std::runtime_error(std::string("the window has no part named ") + name);
    }
    return *found;
}

}  // namespace

WindowFixture::WindowFixture() {
    // The store exists from construction, so a test can fill settings before the first create().
    settings = std::make_unique<SettingsStore>(settingsFile());
}

MainWindow& WindowFixture::create() {
    // The old window goes first, while the settings store it was given still exists; then a fresh
    // store reads the file again, picking up values written through store().
    window.reset();
    settings = std::make_unique<SettingsStore>(settingsFile());
    AppContext context;
    context.programFolder = QDir::toNativeSeparators(programDir.path());
    context.settings = settings.get();
    context.dialogs = &dialogs;
    context.desktop = &desktop;
    // The lambdas capture this and read `chance` at each call, so a test may change it after
    // create(); endProgram only counts calls, so nothing ends the test process.
    context.drawChance = [this] { return chance; };
    context.endProgram = [this] { ++endProgramCalls; };
    window = std::make_unique<MainWindow>(context);
    return *window;
}

MainWindow& WindowFixture::start() {
    MainWindow& w = create();
    w.runStartUp();
    return w;
}

bool WindowFixture::convert() {
    // The spy is made before the click, so a finished() emitted during the click is caught; that
    // case needs no wait, and otherwise it waits up to 60 s.
    QSignalSpy ended(&conversionRun(*window), &ConversionRun::finished);
    button(*window, "startButton").click();
    return !ended.isEmpty() || ended.wait(60000);
}

QString WindowFixture::stored(const QString& key) const {
    // Reads the file through a QSettings of its own under "Tessarine Studio/"; "<absent>" tells a
    // missing key apart from an empty value.
    QSettings view(settingsFile(), QSettings::IniFormat);
    return view.value(QStringLiteral("Tessarine Studio/") + key, QStringLiteral("<absent>"))
        .toString();
}

void WindowFixture::store(const QString& key, const QString& value) {
    QSettings view(settingsFile(), QSettings::IniFormat);
    view.setValue(QStringLiteral("Tessarine Studio/") + key, value);
    // sync() writes to disk now, so a window created afterwards reads the value.
    view.sync();
}

QString WindowFixture::writeFile(const QString& root, const QString& relative,
                                 const QByteArray& content) {
    const QString path = root + "/" + relative;
    // Parent folders are made first; the path is returned even when the file could not be opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(content);
    }
    return path;
}

FileListModel& fileList(MainWindow& w) {
    return part<FileListModel>(w, "fileList");
}

FileListView& fileListView(MainWindow& w) {
    return part<FileListView>(w, "fileListView");
}

ProgressBar& progressBar(MainWindow& w) {
    return part<ProgressBar>(w, "progressBar");
}

QPushButton& button(MainWindow& w, const char* name) {
    return part<QPushButton>(w, name);
}

QLineEdit& outputFolderEdit(MainWindow& w) {
    return part<QLineEdit>(w, "outputFolderEdit");
}

QWidget& outputFolderFrame(MainWindow& w) {
    return part<QWidget>(w, "outputFolderFrame");
}

QRadioButton& saveOption(MainWindow& w, SaveOption option) {
    // Any option other than ToFolder maps to the beside-source button.
    return part<QRadioButton>(
        w, option == SaveOption::ToFolder ? "saveToFolderOption" : "saveBesideSourceOption");
}

OutputOptions& outputOptions(MainWindow& w) {
    return part<OutputOptions>(w, "outputOptions");
}

ConversionRun& conversionRun(MainWindow& w) {
    return part<ConversionRun>(w, "conversionRun");
}

void doubleClickList(MainWindow& w) {
    QWidget* viewport = fileListView(w).viewport();
    // The double click lands on the viewport at x 10 and three pixels above its lower edge.
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(10, viewport->height() - 3));
}

void pressDeleteOnList(MainWindow& w) {
    // The key goes to the view widget itself, not to its viewport.
    QTest::keyClick(&fileListView(w), Qt::Key_Delete);
}
