// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/StartUp.h"

#include "core/report/ErrorReport.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTime>

#include <random>

QString applicationTitleFrom(const QString& fullName) {
    QString title = fullName;
    do {
        const qsizetype space = title.lastIndexOf(u' ');
        if (space < 0) {
            // Reached when a cut leaves a part with no space left to cut at. For example, "Foo Bar
            // Baz" is cut once to "Foo Bar"; a 50-character result is cut again.
            raiseError(ErrorNumber::InvalidCall);
        }
        title = title.left(space);
    } while (title.size() > 40);
    return title;
}

QString desktopFolder() {
    // The desktop environment's desktop folder (XDG_DESKTOP_DIR, or ~/Desktop) need not
    // exist; a folder that does not exist would stop the first run.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Falls back to the home folder when the desktop location is empty or is not a directory.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QDir::homePath();
    }
    QString path = QDir::toNativeSeparators(folder);
    // A trailing native separator is added only when missing, so "/home/u" becomes "/home/u/".
    if (!path.endsWith(QDir::separator())) {
        path += QDir::separator();
    }
    return path;
}

bool isUsableSkinFile(const QString& path) {
    const QFileInfo info(path);
    // Hidden files are refused even when they exist.
    return info.isFile() && !info.isHidden();
}

int drawChanceFromTimeOfDay() {
    // The seed changes once a second, so two calls within the same second give the same number.
    std::mt19937 generator(
        static_cast<unsigned>(QTime::currentTime().msecsSinceStartOfDay() / 1000));
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    // A draw in [0, 1) times 100, truncated, plus 1 gives 1 to 100: 0.0 gives 1, 0.995 gives 100.
    return static_cast<int>(uniform(generator) * 100) + 1;
}

QString homePageAddress() {
    return QStringLiteral("https://tessarine-studio.org/");
}
