// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/WindowRunFixture.h"

#include "gui/ConversionRun.h"
#include "gui/filelist/FileListModel.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

// Sets up a conversion run through the real window. startWindow starts the window through the
// WindowFixture and makes the source and output folders in its work folder. installConverter
// writes a script named pdf2djvu into the program folder, and addSource writes files and adds
// their rows to the list. startRun clicks start with a spy on ConversionRun::finished, which
// runEnded reads, so startRun must come first or runEnded returns false. The script and the
// fixture talk through files beside the script: "runs" grows by two bytes per run, and "go"
// releases scripts blocked in kWaitForGo.
const QString WindowRunFixture::kCountRun = QStringLiteral("printf 'r\\n' >> \"$HERE/runs\"\n");
// The script polls every 0.02 seconds for "go", so a test can hold a run open, check the window
// while it is busy, and then release it.
const QString WindowRunFixture::kWaitForGo = QStringLiteral(
    "touch \"$HERE/started\"\n"
    "while [ ! -e \"$HERE/go\" ]; do sleep 0.02; done\n");

WindowRunFixture::WindowRunFixture() = default;
WindowRunFixture::~WindowRunFixture() = default;

void WindowRunFixture::startWindow() {
    w = &f.start();
    sources = f.workDir.path() + "/src";
    out = f.workDir.path() + "/out";
    QDir().mkpath(sources);
    QDir().mkpath(out);
    // The trailing slash keeps the folder text as a user might type it, separator included.
    saveTo(out + "/");
}

void WindowRunFixture::saveTo(const QString& folder) {
    outputOptions(*w).setOption(SaveOption::ToFolder, true);
    outputFolderEdit(*w).setText(folder);
}

void WindowRunFixture::installConverter(const QString& body, fake::Help help) {
    QDir().mkpath(converterFolder());
    fake::writeConverter(converterFolder(), QStringLiteral("pdf2djvu"), body, help);
}

QString WindowRunFixture::converterFolder() const {
    return f.programFolder() + "/pdf2djvu";
}

QString WindowRunFixture::converterPath() const {
    return QDir::toNativeSeparators(converterFolder() + "/pdf2djvu");
}

int WindowRunFixture::converterRuns() const {
    // Each kCountRun line appends "r\n", two bytes, so three runs leave 6 bytes and give 3; a
    // script that never ran leaves no file, whose size reads as 0.
    return static_cast<int>(QFile(converterFolder() + "/runs").size() / 2);
}

void WindowRunFixture::letConverterGo() const {
    // An empty file is enough, since the script only tests whether "go" exists.
    fake::writeFile(converterFolder() + "/go", "");
}

QString WindowRunFixture::addSource(const QString& name, const QByteArray& content) {
    const QString path = sources + "/" + name;
    fake::writeFile(path, content);
    fileList(*w).addRow(path);
    return path;
}

void WindowRunFixture::startRun() {
    // The spy is made before the click so that a finished signal emitted while the click is
    // handled is still recorded.
    runEnd_ = std::make_unique<QSignalSpy>(&conversionRun(*w), &ConversionRun::finished);
    button(*w, "startButton").click();
}

bool WindowRunFixture::runEnded() {
    // Signals already recorded are checked first, because wait() only sees a signal that comes
    // after it is called; wait() handles events for up to 60000 ms.
    return runEnd_ && (!runEnd_->isEmpty() || runEnd_->wait(60000));
}

QStringList WindowRunFixture::messages() const {
    return f.dialogs.messageTexts();
}
