// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/report/ErrorReport.h"
#include "core/settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The test checks that read() turns a default of any type into text when the key is absent, and
// that a stored empty string counts as present rather than falling back to the default.
TEST(SettingsStore, AbsentKeysGiveTheDefaultAsTextAndEmptyValuesStayEmpty) {
    QTemporaryDir dir;
    SettingsStore store(dir.path() + "/s.ini");
    EXPECT_EQ(store.read("Option1", 1), "1");
    EXPECT_EQ(store.read("Option2", 0), "0");
    EXPECT_EQ(store.read("Extension", QString("pdf")), "pdf");
    // An empty value is written so the next read can show that it is kept apart from an absent
    // key: the default "/home/desk/" must not come back.
    store.write("Text1", "");
    EXPECT_EQ(store.read("Text1", QString("/home/desk/")), "");
}

TEST(SettingsStore, WritesReachTheDiskAtOnceUnderTheProgramsSection) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/s.ini";
    SettingsStore store(file);
    // A separate QSettings opens the file straight after this write, so the value must already be
    // on disk. It must also sit under the "Tessarine Studio" group.
    store.write("Text1", "/out/dir/");
    QSettings other(file, QSettings::IniFormat);
    EXPECT_EQ(other.value("Tessarine Studio/Text1").toString(), "/out/dir/");
}

TEST(SettingsStore, BooleanConversion) {
    // Case does not matter for the words, and any number counts. For example "-1" and "2.5" are
    // non-zero and give true, while "0.0" is zero and gives false.
    const std::pair<const char*, bool> good[] = {{"True", true}, {"false", false}, {"TRUE", true},
                                                 {"0", false},   {"-1", true},     {"1", true},
                                                 {"2.5", true},  {"0.0", false}};
    for (const auto& [text, value] : good) {
        EXPECT_EQ(SettingsStore::toBoolean(text), value) << text;
    }
    // These inputs cover an empty string, an unknown word, a cut-off word and a number with
    // trailing characters; each must throw a RuntimeError with number 13.
    for (const char* bad : {"", "yes", "Tru", "1x"}) {
        try {
            SettingsStore::toBoolean(bad);
            // This line runs only when toBoolean returned instead of throwing.
            ADD_FAILURE() << "accepted " << bad;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number, 13) << bad;
        }
    }
    // fromBoolean writes the capitalised words, not "true" or "1".
    EXPECT_EQ(SettingsStore::fromBoolean(true), "True");
    EXPECT_EQ(SettingsStore::fromBoolean(false), "False");
}

TEST(SettingsStore, KeepsEveryCharacterItWasGiven) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/s.ini";
    QString all;
    // Code points 1 to 255 cover control and Latin-1 characters, and the Cyrillic and CJK text
    // adds characters beyond them.
    for (int code = 1; code <= 255; ++code) {
        all += QChar(code);
    }
    all += QString::fromUtf8("Ж漢字");
    // Two separate temporary stores are used, so the text can only reach the second one through
    // the file.
    SettingsStore(file).write("Snapshot", all);
    EXPECT_EQ(SettingsStore(file).read("Snapshot", QString()), all);
}

TEST(SettingsStore, AnUnwritableStoreIsToldOnceAndNeverStopsTheWork) {
    QTemporaryDir dir;
    // A folder where the file should be: nothing can be written there.
    const QString file = dir.path() + "/blocked.ini";
    // A directory made at the file's own path means every write to it fails.
    QDir().mkpath(file);
    SettingsStore store(file);
    QStringList told;
    store.setProblemHandler([&](const QString& text) { told << text; });
    // Two failed writes must produce exactly one message, and that message names the file.
    store.write("Text1", "a");
    store.write("Text1", "b");
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(told.value(0).contains(file));
    // Reads still answer: the default for what was never stored, this run's value otherwise.
    EXPECT_EQ(store.read("Option1", 1), "1");
    // The failed write still left "b" as this run's answer for Text1.
    EXPECT_EQ(store.read("Text1", QString()), "b");
}

// A file the INI reader cannot take (a section header without its "]") is told once and
// replaced by good values at the next write; stray bytes inside values are read as text and
// bother nobody. Either way the store keeps answering and keeps what is written.
TEST(SettingsStore, ADamagedStoreIsToldOnceAndStillAnswers) {
    // Each case gives the file's raw content and whether a damage message is expected.
    const struct {
        const char* what;
        QByteArray content;
        bool told;
    } cases[] = {
        {"broken section header", QByteArray("[Tessarine%20Studio\nOption1=1\n"), true},
        {"stray bytes in values",
         QByteArray("[Tessarine%20Studio]\nOption1=\"unterminated\n\x01\xff\xfe[[=\n", 46), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString file = dir.path() + "/s.ini";
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(c.content);
        damaged.close();
        SettingsStore store(file);
        QStringList told;
        store.setProblemHandler([&](const QString& text) { told << text; });
        // The read and both writes all happen with the handler set, so the single expected message
        // covers all three calls.
        store.read("Option1", 1);
        store.write("Text1", "/kept/");
        store.write("Text1", "/kept/again/");
        ASSERT_EQ(told.size(), c.told ? 1 : 0);
        if (c.told) {
            EXPECT_TRUE(told[0].contains("is damaged")) << told[0].toStdString();
            EXPECT_TRUE(told[0].contains(file));
        }
        EXPECT_EQ(store.read("Text1", QString()), "/kept/again/");
        // A fresh store on the same file shows that the good value replaced the damaged content on
        // disk.
        EXPECT_EQ(SettingsStore(file).read("Text1", QString()), "/kept/again/");
    }
}

}  // namespace
