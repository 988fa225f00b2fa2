// SPDX-License-Identifier: GPL-3.0-or-later
// The installed program, on the staged install (DESTDIR) that the install checks make:
// its window lists the installed samples, and its icon files are the window's icon.

#include "core/ProgramFolder.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "gui/AppContext.h"
#include "gui/AppIcon.h"
#include "gui/MainWindow.h"
#include "gui/WindowStart.h"
#include "gui/filelist/FileListModel.h"
#include "support/ScriptedDialogs.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const QString kStage = QStringLiteral(TESSARINE_INSTALL_STAGE);
const QString kId = QStringLiteral("org.tessarine_studio.TessarineStudio");

QString installed(const QString& relative) {
    return kStage + QStringLiteral("/usr/") + relative;
}

// Sum of the differences of all channels, per pixel, on a 0..255 scale.
double meanDifference(const QImage& a, const QImage& b) {
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    double total = 0;
    for (int row = 0; row < x.height(); ++row) {
        for (int column = 0; column < x.width(); ++column) {
            const QRgb p = x.pixel(column, row), q = y.pixel(column, row);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                     std::abs(qBlue(p) - qBlue(q)) + std::abs(qAlpha(p) - qAlpha(q));
        }
    }
    return total / (x.width() * x.height());
}

// The value of a key of the desktop entry's main group, or an empty text.
QString desktopEntryValue(const QString& file, const QString& key) {
    QFile entry(file);
    if (!entry.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return QString();
    }
    QTextStream in(&entry);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(key + u'=')) {
            return line.mid(key.size() + 1);
        }
    }
    return QString();
}

}  // namespace

// The window names itself as its installed menu entry is named, so that docks and task
// bars group it with its launcher and show its icon: the desktop file name (Wayland's
// application id) and, on X11, the instance name that the entry's StartupWMClass matches.
// A RESOURCE_NAME the user set is left as it is.
TEST(InstalledProgram, WindowIsNamedAfterItsMenuEntry) {
    const QString desktopFile = installed("share/applications/" + kId + ".desktop");
    ASSERT_TRUE(QFile::exists(desktopFile)) << "stage the install first";
    const QString entryName = QFileInfo(desktopFile).fileName().chopped(8);  // ".desktop"
    const QString wmClass = desktopEntryValue(desktopFile, QStringLiteral("StartupWMClass"));
    EXPECT_EQ(wmClass, entryName);

    const QByteArray before = qgetenv("RESOURCE_NAME");
    const bool wasSet = qEnvironmentVariableIsSet("RESOURCE_NAME");
    qunsetenv("RESOURCE_NAME");
    setWindowIdentity();
    EXPECT_EQ(QGuiApplication::desktopFileName(), entryName);
    EXPECT_EQ(QString::fromUtf8(qgetenv("RESOURCE_NAME")), wmClass);

    qputenv("RESOURCE_NAME", "chosen-by-the-user");
    setWindowIdentity();
    EXPECT_EQ(qgetenv("RESOURCE_NAME"), QByteArray("chosen-by-the-user"));
    if (wasSet) {
        qputenv("RESOURCE_NAME", before);
    } else {
        qunsetenv("RESOURCE_NAME");
    }
}

// The installed executable, started from another folder, records the samples of its
// installed folder at its first start; a window over that record lists exactly them
// with "Load Sample/Example Files" and offers their installed folder.
TEST(InstalledProgram, WindowListsTheInstalledSamples) {
    const QString executable = installed("bin/tessarine-studio");
    ASSERT_TRUE(QFileInfo(executable).isExecutable()) << "stage the install first";
    const QString programFolder = installed("share/tessarine-studio");
    EXPECT_EQ(programFolderFor(installed("bin")), QDir::toNativeSeparators(programFolder));
    QStringList samples;
    for (const QString& name : QDir(programFolder + "/Samples").entryList(QDir::Files)) {
        samples << QDir::toNativeSeparators(programFolder + "/Samples/" + name);
    }
    ASSERT_FALSE(samples.isEmpty());

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", home.path());
    env.insert("XDG_CONFIG_HOME", home.path() + "/config");
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(home.path());
    program.start(executable, {"--quit-after-show"});
    ASSERT_TRUE(program.waitForFinished(60000)) << "the window did not end";
    ASSERT_EQ(program.exitStatus(), QProcess::NormalExit);
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    const QString settingsFile = home.path() + "/config/Orvandel/Orvandel.ini";
    ASSERT_TRUE(QFile::exists(settingsFile));

    SettingsStore settings(settingsFile);
    const QString recorded = settings.read(SettingsKey::SampleSnapshot, QString());
    ASSERT_FALSE(recorded.isEmpty()) << "the installed program recorded no samples";
    ScriptedDialogs dialogs;
    RecordingDesktop desktop;
    AppContext context;
    context.programFolder = programFolderFor(installed("bin"));
    context.settings = &settings;
    context.dialogs = &dialogs;
    context.desktop = &desktop;
    context.drawChance = [] { return 1; };
    MainWindow window(context);
    window.runStartUp();
    EXPECT_EQ(settings.read(SettingsKey::SampleSnapshot, QString()), recorded);
    dialogs.messageAnswers = {MessageResult::Yes};
    button(window, "loadSamplesButton").click();

    const QStringList rows(fileList(window).texts().begin(), fileList(window).texts().end());
    QStringList sortedRows = rows;
    sortedRows.sort();
    samples.sort();
    EXPECT_EQ(sortedRows, samples);
    EXPECT_EQ(desktop.folders, QStringList{QDir::toNativeSeparators(programFolder + "/Samples")});
    ASSERT_EQ(dialogs.messages.size(), 1u);  // only the question about opening the folder
}

// Each installed image is the icon the window shows; the scalable one is the same drawing.
TEST(InstalledProgram, IconFilesAreTheWindowsIcon) {
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QImage file(
            installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kId)));
        ASSERT_EQ(file.size(), QSize(size, size)) << size;
        EXPECT_LT(meanDifference(file, drawApplicationIconImage(size)), 0.5) << size;
    }

    QSvgRenderer svg(installed("share/icons/hicolor/scalable/apps/" + kId + ".svg"));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox(), QRect(0, 0, 256, 256));
    QImage rendered(256, 256, QImage::Format_ARGB32_Premultiplied);
    rendered.fill(Qt::transparent);
    QPainter painter(&rendered);
    svg.render(&painter);
    painter.end();
    const QImage drawn = drawApplicationIconImage(256);
    // The SVG renderer's antialiasing may differ a little along edges (a mirrored icon
    // differs by about 200).
    EXPECT_LT(meanDifference(rendered, drawn), 2.0);
}
