// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ConsoleMessages.h"

#include "cli/ExitStatus.h"
#include "platform/AppendFile.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>

// Falls back to the fixed name when no application object exists yet, since applicationFilePath
// needs one, and also when the file name comes out empty.
QString programName() {
    if (QCoreApplication::instance()) {
        const QString name = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
        if (!name.isEmpty()) {
            return name;
        }
    }
    return QStringLiteral("tessarine-studio");
}

void printLine(const QString& text) {
    // The newline is added before the text is converted to the local 8-bit encoding, so each call
    // writes one whole line.
    writeToStream(stderr, (text + u'\n').toLocal8Bit());
}

void printMessage(const QString& text) {
    printLine(programName() + QStringLiteral(": ") + text);
}

int printUsageError(const QString& text) {
    printMessage(text);
    printLine(QStringLiteral("Try '%1 --help' for more information.").arg(programName()));
    // The caller returns this status to end the run with a usage error.
    return ExitStatus::Usage;
}
