// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/samples/Scramble.h"
#include "gui/filelist/FileListModel.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// The sample record and the sample button, through the real window.
TEST(SamplesWindow, FirstStartRecordsTheSamplesAndTheButtonLoadsThem) {
    WindowFixture f;
    // The samples are written before the first start, so that start records them.
    const QString a = WindowFixture::writeFile(f.programFolder(), "Samples/a.pdf");
    const QString b = WindowFixture::writeFile(f.programFolder(), "Samples/b.pdf");
    MainWindow& w = f.start();
    const QStringList recorded =
        unscrambleText(f.stored("Snapshot"), kSampleKey).split(QChar(u'|'));
    // A set is compared because the recorded order is not fixed, and the paths use native
    // separators.
    EXPECT_EQ(QSet<QString>(recorded.begin(), recorded.end()),
              QSet<QString>({QDir::toNativeSeparators(a), QDir::toNativeSeparators(b)}));

    // The first answer is Yes and the second is No, so the folder opens exactly once.
    f.dialogs.messageAnswers = {MessageResult::Yes, MessageResult::No};
    button(w, "loadSamplesButton").click();
    // Both files are listed after the first click, so this click adds nothing but asks again.
    button(w, "loadSamplesButton")
        .click();  // everything is listed already: nothing more, same question
    EXPECT_EQ(fileList(w).count(), 2);
    ASSERT_EQ(f.dialogs.messages.size(), 2u);
    for (const auto& m : f.dialogs.messages) {
        EXPECT_EQ(m.text,
                  "Would you like this software to open the folder where these sample files are "
                  "stored (so that you can view them before working with them)?");
        EXPECT_EQ(m.title, "Tessarine");
        EXPECT_EQ(m.buttons, MessageButtons::YesNo);
        EXPECT_EQ(m.icon, MessageIcon::None);
        EXPECT_TRUE(m.defaultYes);
    }
    EXPECT_EQ(f.desktop.folders,
              QStringList({QDir::toNativeSeparators(f.programFolder() + "/Samples")}));
}

// The first start finds no samples and stores the empty text. A later start then records the
// sample that has appeared since.
TEST(SamplesWindow, NoSamplesLeavesTheRecordEmptyForTheNextStart) {
    WindowFixture f;
    f.start();
    EXPECT_EQ(f.stored("Snapshot"), "");
    WindowFixture::writeFile(f.programFolder(), "Samples/new.pdf");
    f.start();
    EXPECT_FALSE(f.stored("Snapshot").isEmpty());
}

}  // namespace
