// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/samples/Scramble.h"
#include "core/settings/SettingsStore.h"
#include "support/QtPrinters.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a text from code values, so expected scrambled texts can be written as numbers.
QString fromCodes(std::initializer_list<int> codes) {
    QString text;
    for (int code : codes) {
        text += QChar(code);
    }
    return text;
}

TEST(Scramble, WorkedValues) {
    // In the first row each letter gains the key code at its position: 97+109=206, 98+97=195 and
    // 99+114=213. In the A row, the first and ninth characters are both 65+109=174.
    const struct {
        QString plain;
        QString scrambled;
    } cases[] = {
        {"abc", fromCodes({97 + 109, 98 + 97, 99 + 114})},
        {"marzipan", fromCodes({218, 194, 228, 244, 210, 224, 194, 220})},
        // The ninth character meets the key's first letter again.
        {"AAAAAAAAA", fromCodes({174, 162, 179, 187, 170, 177, 162, 175, 174})},
        // "ÿ" is the bytes C3 BF; both sums pass 255 and lose 255, not 256.
        {QString::fromUtf8("ÿ"), fromCodes({195 + 109 - 255, 191 + 97 - 255})},
        {"", ""},
    };
    // Each row is checked in both directions.
    for (const auto& c : cases) {
        EXPECT_EQ(scrambleText(c.plain, kSampleKey), c.scrambled) << c.plain.toStdString();
        EXPECT_EQ(unscrambleText(c.scrambled, kSampleKey), c.plain) << c.plain.toStdString();
    }
}

TEST(Scramble, WrapsAt255AndNeverGivesCodeZero) {
    const QByteArray m("m");  // code 109
    // 146+109=255 is kept as it is. 147+109=256 loses 255 and gives 1. 255+109=364 gives 109, and
    // so does 0, since 0+109=109.
    const struct {
        int plain;
        int scrambled;
    } cases[] = {{146, 255}, {147, 1}, {255, 109}, {0, 109}, {1, 110}};
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<unsigned char>(scrambleCodes(QByteArray(1, char(c.plain)), m)[0]),
                  c.scrambled)
            << c.plain;
    }
    // Because both 0 and 255 scramble to 109, unscrambling 109 gives 255.
    EXPECT_EQ(static_cast<unsigned char>(unscrambleCodes(QByteArray(1, char(109)), m)[0]), 255);

    // Every code at every key position, code 0 included.
    const QByteArray key = kSampleKey.toUtf8();
    QByteArray all;
    for (int code = 0; code <= 255; ++code) {
        all += QByteArray(key.size(), char(code));
    }
    const QByteArray scrambled = scrambleCodes(all, key);
    ASSERT_EQ(scrambled.size(), all.size());
    // All 256 codes, 0 included, scramble to a result of the same length without a single zero
    // code.
    EXPECT_FALSE(scrambled.contains('\0'));
}

TEST(Scramble, EveryCodeFrom1To255ComesBack) {
    const QByteArray key = kSampleKey.toUtf8();
    QByteArray all;
    for (int code = 1; code <= 255; ++code) {
        all += QByteArray(key.size(), char(code));  // the code meets every key letter
    }
    // The round trip covers only 1 to 255, since 0 would come back as 255.
    EXPECT_EQ(unscrambleCodes(scrambleCodes(all, key), key), all);

    QString latin;
    for (int code = 1; code <= 255; ++code) {
        latin += QChar(code);
    }
    const QString texts[] = {
        latin,
        QString::fromUtf8("/opt/Ткачук/Samples/отчёт|/opt/日本/文書.pdf|Ελληνικά 😀"),
    };
    // Each scrambled character must lie within 1 to 255, even for Cyrillic, CJK and emoji, and the
    // text must come back whole.
    for (const QString& text : texts) {
        const QString scrambled = scrambleText(text, kSampleKey);
        for (const QChar c : scrambled) {
            ASSERT_TRUE(c.unicode() >= 1 && c.unicode() <= 255);
        }
        EXPECT_EQ(unscrambleText(scrambled, kSampleKey), text);
    }
}

TEST(Scramble, LongTextsHaveNoLengthLimit) {
    QString text;
    for (int i = 0; i < 40000; ++i) {
        text += QChar(u'!' + i % 90);
    }
    int yields = 0;
    // The callback runs 40000 times: once per character, and since all characters are ASCII, once
    // per byte as well.
    const QString scrambled = scrambleText(text, kSampleKey, [&] { ++yields; });
    EXPECT_EQ(scrambled.size(), 40000);
    EXPECT_EQ(yields, 40000);
    EXPECT_EQ(unscrambleText(scrambled, kSampleKey), text);
}

TEST(Scramble, EveryScrambledCodeSurvivesTheSettingsStore) {
    QTemporaryDir dir;
    const QString file = dir.path() + "/settings.ini";
    QString all;
    for (int code = 1; code <= 255; ++code) {
        all += QChar(code);
    }
    // Besides all codes from 1 to 255 and a scrambled path, these values hold characters that INI
    // text gives meaning to. They include a leading @, commas, spaces at the ends, line breaks,
    // tabs, semicolons, equals signs, quotes and backslashes.
    const QString values[] = {
        all,
        scrambleText("C:\\Program Files\\Samples\\a=b;c.pdf|\"quoted\" \\\\x|#hash, @at",
                     kSampleKey),
        "@Variant(x)",
        "a, b",
        " padded ",
        "\r\n\t;=\"\\",
    };
    for (const QString& value : values) {
        // A fresh store reads the file back, so the value comes from the file; the default
        // "absent" would show a lost key.
        SettingsStore(file).write("Snapshot", value);
        EXPECT_EQ(SettingsStore(file).read("Snapshot", "absent"), value);
    }
}

}  // namespace
