// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/FakeConverter.h"
#include "support/WindowFixture.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

class QSignalSpy;

// The real window ready for a conversion run (see WindowFixture): a folder of sources and an
// output folder in its work folder, results saved to the output folder, a stand-in converter
// in its program folder, and a wait for the run's end that handles events and never sleeps.
//
//     void SetUp() override {
//         startWindow();
//         installConverter(kCountRun + fake::kWriteDjvu);
//     }
//     ... addSource("a.pdf"); startRun(); ASSERT_TRUE(runEnded()); ...
class WindowRunFixture : public ::testing::Test {
protected:
    WindowRunFixture();
    ~WindowRunFixture() override;

    // Script lines for installConverter(): one counts the converter's runs (converterRuns()),
    // the other touches "started" beside the script and waits until letConverterGo().
    static const QString kCountRun;
    static const QString kWaitForGo;

    // Starts the window, makes `sources` and `out` and saves the results to "<out>/". The
    // converter may be installed before (the window asks it for its help at start-up).
    void startWindow();
    // Chooses "Save results to this folder:" with the folder's text as given.
    void saveTo(const QString& folder);

    // The stand-in "pdf2djvu" in the program folder, with the body (see fake::writeConverter).
    void installConverter(const QString& body, fake::Help help = fake::Help::WithoutThreads);
    QString converterFolder() const;
    // The converter as the window names it.
    QString converterPath() const;
    // How often the converter ran, when its body counts its runs with kCountRun.
    int converterRuns() const;
    // Lets every converter waiting with kWaitForGo go on.
    void letConverterGo() const;

    // Writes a file under `sources` (a one-page PDF unless told) and adds its row; returns
    // its path.
    QString addSource(const QString& name, const QByteArray& content = fake::minimalPdf());

    // Clicks "Start Converting"; runEnded() waits for the end of the run it begins.
    void startRun();
    // Waits (handling events) until that run has ended, however it ends; false when it is
    // still going after a minute.
    bool runEnded();

    // The texts of every message shown so far.
    QStringList messages() const;

    WindowFixture f;
    MainWindow* w = nullptr;
    QString sources;
    QString out;

private:
    std::unique_ptr<QSignalSpy> runEnd_;
};
