#include "core/report/ErrorReport.h"
#include "core/settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(SettingsStore, AbsentKeysGiveTheDefaultAsTextAndEmptyValuesStayEmpty) {
    QTemporaryDir dir;
    SettingsStore store(dir.path() + "/s.ini");
    EXPECT_EQ(store.read("Option1", 1), "1");
    EXPECT_EQ(store.read("Option2", 0), "0");
    EXPECT_EQ(store.read("Extension", QString("pdf")), "pdf");
    store.write("Text1", "");
    EXPECT_EQ(store.read("Text1", QString("/home/desk/")), "");
}

TEST(SettingsStore, WritesReachTheDiskAtOnceUnderTheProgramsSection) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/s.ini";
    SettingsStore store(file);
    store.write("Text1", "/out/dir/");
    QSettings other(file, QSettings::IniFormat);
    EXPECT_EQ(other.value("Tessarine Studio/Text1").toString(), "/out/dir/");
}

TEST(SettingsStore, BooleanConversion) {
    const std::pair<const char*, bool> good[] = {{"True", true}, {"false", false}, {"TRUE", true},
                                                 {"0", false},   {"-1", true},     {"1", true},
                                                 {"2.5", true},  {"0.0", false}};
    for (const auto& [text, value] : good) {
        EXPECT_EQ(SettingsStore::toBoolean(text), value) << text;
    }
    for (const char* bad : {"", "yes", "Tru", "1x"}) {
        try {
            SettingsStore::toBoolean(bad);
            ADD_FAILURE() << "accepted " << bad;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number, 13) << bad;
        }
    }
    EXPECT_EQ(SettingsStore::fromBoolean(true), "True");
    EXPECT_EQ(SettingsStore::fromBoolean(false), "False");
}

TEST(SettingsStore, KeepsEveryCharacterItWasGiven) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/s.ini";
    QString all;
    for (int code = 1; code <= 255; ++code) {
        all += QChar(code);
    }
    all += QString::fromUtf8("Ж漢字");
    SettingsStore(file).write("Snapshot", all);
    EXPECT_EQ(SettingsStore(file).read("Snapshot", QString()), all);
}

TEST(SettingsStore, AnUnwritableStoreIsToldOnceAndNeverStopsTheWork) {
    QTemporaryDir dir;
    // A folder where the file should be: nothing can be written there.
    const QString file = dir.path() + "/blocked.ini";
    QDir().mkpath(file);
    SettingsStore store(file);
    QStringList told;
    store.setProblemHandler([&](const QString& text) { told << text; });
    store.write("Text1", "a");
    store.write("Text1", "b");
    EXPECT_EQ(told.size(), 1);
    EXPECT_TRUE(told.value(0).contains(file));
    EXPECT_EQ(store.read("Option1", 1), store.read("Option1", 1));  // reads still answer
}

TEST(SettingsStore, ADamagedStoreIsToldAndStillAnswers) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/s.ini";
    QFile damaged(file);
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write(
        QByteArray("[Tessarine%20Studio]\nOption1=\"unterminated\n\x01\xff\xfe[[=\n", 46));
    damaged.close();
    SettingsStore store(file);
    QStringList told;
    store.setProblemHandler([&](const QString& text) { told << text; });
    store.read("Option1", 1);
    store.write("Text1", "/kept/");
    store.write("Text1", "/kept/again/");
    EXPECT_LE(told.size(), 1);
    // Either the damaged file was replaced with good values, or the user was told.
    EXPECT_TRUE(SettingsStore(file).read("Text1", QString()) == "/kept/again/" || told.size() == 1);
}

}  // namespace
