// SPDX-License-Identifier: GPL-3.0-or-later
// SIGTERM, SIGINT and SIGHUP sent to the window's program end it as closing the window
// does: the converter and its helpers are stopped and nothing of the run is left behind.

#include "gui/ConversionRun.h"
#include "gui/OutputOptions.h"
#include "gui/SignalClose.h"
#include "gui/filelist/FileListModel.h"
#include "platform/StopSignals.h"
#include "support/FakeConverter.h"
#include "support/ProcessState.h"
#include "support/WindowFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <signal.h>

// Each signal gets a fresh window and a converter that hangs after starting a helper process. The
// test waits until it has started, then reads its pid, the helper's pid and its temporary folder.
TEST(StopSignalWindow, EachStopSignalStopsTheRunAsClosingTheWindowDoes) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        WindowFixture f;
        MainWindow& w = f.start();
        const QString converterFolder = f.programFolder() + "/pdf2djvu";
        QDir().mkpath(converterFolder);
        fake::writeConverter(converterFolder, "pdf2djvu", fake::kHangWithHelper);
        const QString out = f.workDir.path() + "/out";
        QDir().mkpath(out);
        const QString source = f.workDir.path() + "/a.pdf";
        fake::writeFile(source, fake::minimalPdf());
        // An earlier result sits in the output folder; after the stop it must still hold the same
        // bytes.
        fake::writeFile(out + "/a.djvu", "earlier result");
        fileList(w).addRow(source);
        outputOptions(w).setOption(SaveOption::ToFolder, true);
        outputFolderEdit(w).setText(out + "/");

        StopSignals stopSignals;
        closeOnStopSignal(w, stopSignals);
        w.show();
        button(w, "startButton").click();
        ASSERT_TRUE(fake::waitForFile(converterFolder + "/started"));
        const qint64 converter = fake::readAll(converterFolder + "/pid").trimmed().toLongLong();
        const qint64 helper = fake::readAll(converterFolder + "/helper").trimmed().toLongLong();
        const QString tmpdir = QString::fromUtf8(fake::readAll(converterFolder + "/tmpdir"));
        ASSERT_GT(converter, 0);
        ASSERT_GT(helper, 0);
        // Partial output must exist before the signal, so that its removal afterwards is what is
        // being checked.
        ASSERT_FALSE(fake::leftoverParts(out).isEmpty());

        // The signal is raised from inside the event loop once exec has started. The second timer
        // ends the loop with 99 if nothing else has after 30 seconds.
        QTimer::singleShot(0, [signal] { ::raise(signal); });
        QTimer::singleShot(30000, [] { QCoreApplication::exit(99); });  // a hung program
        // A return of 0 rather than the timer's 99 shows that the signal, not the timeout, ended
        // the loop.
        EXPECT_EQ(QCoreApplication::exec(), 0);

        EXPECT_EQ(StopSignals::received(), signal);
        EXPECT_FALSE(w.isVisible());
        EXPECT_FALSE(conversionRun(w).isBusy());
        // The converter and its helper may end after the loop returns, so each is polled until it
        // is gone rather than checked once.
        EXPECT_TRUE(fake::waitUntil([&] { return !fake::processAlive(converter); }));
        EXPECT_TRUE(fake::waitUntil([&] { return !fake::processAlive(helper); }));
        EXPECT_TRUE(fake::leftoverParts(out).isEmpty());
        EXPECT_EQ(fake::readAll(out + "/a.djvu"), "earlier result");
        EXPECT_FALSE(QFileInfo::exists(tmpdir));
        EXPECT_TRUE(f.dialogs.messageTexts().isEmpty()) << "a stopped run says nothing";
    }
}
