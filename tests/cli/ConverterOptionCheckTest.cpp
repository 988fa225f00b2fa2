// SPDX-License-Identifier: GPL-3.0-or-later
// A converter option given with a blank between it and its value (--converter-option="--dpi
// 600") is refused with the way to write it.

#include "cli/CommandLine.h"
#include "cli/ConverterOptionCheck.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(ConverterOptionCheck, ABlankJoinedValueIsRefusedWithTheWayToJoinIt) {
    const QString joined = QStringLiteral(
        "an option and its value go into one argument, joined without a blank; write ");
    const QList<std::pair<QString, QString>> cases = {
        {"--dpi 600", joined + "--converter-option=--dpi=600"},
        {"--dpi\t600", joined + "--converter-option=--dpi=600"},
        {"--dpi  600", joined + "--converter-option=--dpi=600"},
        {"-d 600", joined + "--converter-option=-d600"},
        {"--no-text ", "an option holds no blank; write --converter-option=--no-text"},
        {"-d600 --monochrome",
         "give each option its own --converter-option: --converter-option=-d600 "
         "--converter-option=--monochrome"},
        {"--dpi 600 --lossy",
         "an option and its value go into one argument, joined without a "
         "blank, such as --converter-option=--dpi=600"},
        // Blanks that belong to a value, and options without blanks, pass.
        {"--page-title-template={spage} of {npage}", ""},
        {"--dpi=600", ""},
        {"-d600", ""},
        {"600 dpi", ""},  // no option at all: refused for that, elsewhere
    };
    for (const auto& [option, problem] : cases) {
        EXPECT_EQ(blankJoinedValueProblem(option), problem) << option.toStdString();
    }
}

TEST(ConverterOptionCheck, TheUsageErrorShowsTheOptionAsItWasQuoted) {
    const ParsedCommandLine parsed =
        parseCommandLine({"tessarine-studio", "--convert", "--beside-source",
                          "--converter-option=--dpi 600", "a.pdf"},
                         2, "/opt/tessarine");
    EXPECT_EQ(parsed.action, ParsedCommandLine::Action::Error);
    EXPECT_EQ(parsed.error,
              QStringLiteral("--converter-option=\"--dpi 600\": an option and its value go into "
                             "one argument, joined without a blank; write "
                             "--converter-option=--dpi=600"));
    // The program's own options are refused for that first, blank or not.
    EXPECT_TRUE(firstRefusedOption({"-o x.djvu"}).contains(QStringLiteral("-o is set")))
        << firstRefusedOption({"-o x.djvu"}).toStdString();
}
