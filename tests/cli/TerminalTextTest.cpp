// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TerminalText.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <vector>

// Names are shown as `ls` shows them on a terminal: unchanged unless they hold a control
// character or bytes that are not UTF-8, then in $'...' quoting that a shell reads back.
TEST(TerminalText, NamesWithControlCharactersAreQuotedAsTheShellReadsThem) {
    const std::vector<std::pair<QByteArray, QString>> cases = {
        {"/in/plain name.pdf", "/in/plain name.pdf"},
        {"/in/q?*[x].pdf", "/in/q?*[x].pdf"},
        {"/in/\xc3\xbc\xe2\x82\xac.pdf", QStringLiteral("/in/\u00fc\u20ac.pdf")},
        {"it's \\ here.pdf", "it's \\ here.pdf"},  // quotes only when needed
        {"new\nline.pdf", "$'new\\nline.pdf'"},
        {"tab\there\r.pdf", "$'tab\\there\\r.pdf'"},
        {"\x1b[2J\x1b]0;title\a.pdf", "$'\\033[2J\\033]0;title\\a.pdf'"},
        {"bell\b\f\v\x7f.pdf", "$'bell\\b\\f\\v\\177.pdf'"},
        {"it's\n\\.pdf", "$'it\\'s\\n\\\\.pdf'"},
        {"c1\xc2\x9b.pdf", "$'c1\\302\\233.pdf'"},  // CSI as one C1 character
        {"bad\xff.pdf", "$'bad\\377.pdf'"},
        {"cut\xe2\x82.pdf", "$'cut\\342\\202.pdf'"},           // a truncated sequence
        {"over\xc0\xaf.pdf", "$'over\\300\\257.pdf'"},         // an overlong "/"
        {"sur\xed\xa0\x80.pdf", "$'sur\\355\\240\\200.pdf'"},  // a surrogate
    };
    for (const auto& [bytes, shown] : cases) {
        EXPECT_EQ(shownNameBytes(bytes), shown) << bytes.toStdString();
        if (QString::fromUtf8(bytes).toUtf8() == bytes) {
            EXPECT_EQ(shownName(QString::fromUtf8(bytes)), shown) << bytes.toStdString();
        }
    }
}

TEST(TerminalText, FreeTextKeepsOneLineAndReportTextKeepsEveryByte) {
    EXPECT_EQ(withoutControls("Syntax Error: bad\nobject \x1b[31mred\x1b[0m \\ it's"),
              "Syntax Error: bad\\nobject \\033[31mred\\033[0m \\ it's");
    EXPECT_EQ(withoutControls(QStringLiteral("caf\u00e9 \u009b")),
              QStringLiteral("caf\u00e9 \\302\\233"));

    const std::vector<std::pair<QByteArray, QString>> cases = {
        {"/in/plain.pdf", "/in/plain.pdf"},
        {"/in/bad\xff.pdf", "/in/bad\\xff.pdf"},
        {"/in/\xfe\xc3\xbc\xc3.pdf", QStringLiteral("/in/\\xfe\u00fc\\xc3.pdf")},
        {"nl\n.pdf", "nl\n.pdf"},  // JSON escapes control characters itself
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(textWithEscapedBytes(bytes), text) << bytes.toStdString();
    }
}
