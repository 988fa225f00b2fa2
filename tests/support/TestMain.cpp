// SPDX-License-Identifier: GPL-3.0-or-later
#ifdef TESSARINE_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include "core/documents/PageCountService.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // A test program is its own page counter, as the program is (see PageCounter).
    if (isPageCountServiceCall(argc, argv)) {
        return runPageCountService(stdin, stdout);
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
