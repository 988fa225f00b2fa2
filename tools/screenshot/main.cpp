// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the screenshot of the software-centre data: the real window, offscreen, after
// "Load Sample/Example Files" has put the sample documents into its list, as a user sees it
// after installing the package. The samples of the build are shown at their installed
// place (/usr/share/tessarine-studio), so the picture holds nothing of the machine it was
// made on.
// Usage: screenshot <folder with Samples, as the build lays it out> <output PNG>

#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "gui/AppContext.h"
#include "gui/AppIcon.h"
#include "gui/MainWindow.h"
#include "gui/shared/Dialogs.h"
#include "platform/FileSystem.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QPushButton>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const QString kShownFolder = QStringLiteral("/usr/share/tessarine-studio");
const QString kShownSamples = kShownFolder + QStringLiteral("/Samples");

// The machine's file system, with the installed Samples folder standing for the build's.
// The pointer images are looked for at the installed place only: the picture shows none.
class InstalledView : public FileSystem {
public:
    explicit InstalledView(QString realFolder) : realFolder_(std::move(realFolder)) {}

    int attributes(const QString& path) override { return native().attributes(real(path)); }
    FolderListing listNames(const QString& folder, EntryKind kind) override {
        return native().listNames(real(folder), kind);
    }
    bool isRoot(const QString& folder) override { return native().isRoot(real(folder)); }
    std::optional<FolderIdentity> folderIdentity(const QString& folder) override {
        return native().folderIdentity(real(folder));
    }
    bool isFolder(const QString& path) override { return native().isFolder(real(path)); }
    bool isExistingFile(const QString& path) override {
        return native().isExistingFile(real(path));
    }
    bool pathExists(const QString& path) override { return native().pathExists(real(path)); }
    bool isPlainHiddenFile(const QString& path) override {
        return native().isPlainHiddenFile(real(path));
    }
    std::optional<SystemFailure> unreachableReason(const QString& path) override {
        return native().unreachableReason(real(path));
    }

private:
    QString real(const QString& path) const {
        if (path == kShownSamples || path.startsWith(kShownSamples + u'/')) {
            return realFolder_ + QStringLiteral("/Samples") + path.mid(kShownSamples.size());
        }
        return path;
    }

    QString realFolder_;
};

// Answers every question as a user trying the samples would: no, do not open the folder.
// Any other message is printed, since it would show that something went wrong.
class Answers : public Dialogs {
public:
    MessageResult messageBox(QWidget*, const QString& text, const QString&, MessageButtons buttons,
                             MessageIcon, bool) override {
        if (buttons == MessageButtons::YesNo) {
            return MessageResult::No;
        }
        std::fprintf(stderr, "screenshot: the window said: %s\n", qPrintable(text));
        ++unexpected;
        return MessageResult::Ok;
    }
    QString inputBox(QWidget*, const QString&, const QString&, const QString&) override {
        return QString();
    }
    QStringList openFiles(QWidget*, const QString&, const QString&) override {
        return QStringList();
    }
    QString browseForFolder(QWidget*, const QString&, const QString&) override { return QString(); }

    int unexpected = 0;
};

class NoDesktop : public DesktopServices {
public:
    void openUrl(const QString&) override {}
    void openFolder(const QString&) override {}
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: screenshot <program folder> <output PNG>\n");
        return 2;
    }
    QApplication::setWindowIcon(drawApplicationIcon());
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "screenshot: no temporary folder\n");
        return 1;
    }
    SettingsStore settings(home.filePath(QStringLiteral("settings.ini")));
    settings.write(SettingsKey::SaveToFolder, SettingsStore::fromBoolean(true));
    settings.write(SettingsKey::SaveBesideSource, SettingsStore::fromBoolean(false));
    settings.write(SettingsKey::OutputFolder, QStringLiteral("/home/user/Documents/DjVu"));

    InstalledView fileSystem(QDir(args[1]).absolutePath());
    Answers dialogs;
    NoDesktop desktop;
    AppContext context;
    context.programFolder = kShownFolder;
    context.settings = &settings;
    context.dialogs = &dialogs;
    context.desktop = &desktop;
    context.fileSystem = &fileSystem;
    context.drawChance = [] { return 100; };

    MainWindow window(context);
    window.runStartUp();
    window.showCentred();
    auto* load = window.findChild<QPushButton*>(QStringLiteral("loadSamplesButton"));
    if (!load) {
        std::fprintf(stderr, "screenshot: the window has no sample button\n");
        return 1;
    }
    load->click();
    QApplication::processEvents();
    const QPixmap picture = window.grab();
    if (dialogs.unexpected > 0 || picture.isNull() || !picture.save(args[2], "PNG")) {
        std::fprintf(stderr, "screenshot: could not draw %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
