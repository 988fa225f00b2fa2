// SPDX-License-Identifier: GPL-3.0-or-later
#ifdef TESSARINE_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include "core/documents/ReaderProgram.h"

#include <QFileInfo>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    TestApplication app(argc, argv);
    // The reading children of a test program are the document reader built with it, or the
    // copy beside it where the test program was copied with one (tests/run-unprivileged.sh).
    const QString beside = readerProgramFor(QCoreApplication::applicationDirPath());
    useReaderProgram(QFileInfo(beside).isFile() ? beside : QStringLiteral(TESSARINE_READER));
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
