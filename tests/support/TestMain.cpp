// SPDX-License-Identifier: GPL-3.0-or-later
#ifdef TESSARINE_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include "core/documents/DocumentService.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // A test program is its own document reader, as the program is (see DocumentService.h).
    if (isDocumentServiceCall(argc, argv)) {
        return runDocumentService(stdin, stdout);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
