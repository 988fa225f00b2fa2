// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLine.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

// Each accepted case builds a full convert command with the options placed before the source, then
// checks the parsed thread count; no --threads at all gives 0, the same as an explicit 0.
TEST(CommandLineParse, ThreadsPerConverterDefaultToAutomaticAndStayInRange) {
    const QList<std::pair<QStringList, int>> accepted = {
        {{}, 0}, {{"--threads", "0"}, 0}, {{"--threads", "1"}, 1}, {{"--threads=256"}, 256}};
    for (const auto& [options, threads] : accepted) {
        // Both spellings are accepted: a value as the next argument, and --threads=256.
        const ParsedCommandLine parsed =
            parseCommandLine(QStringList{"tessarine-studio", "--convert", "--beside-source"} +
                                 options + QStringList{"a.pdf"},
                             2, "/opt/tessarine");
        ASSERT_EQ(parsed.action, ParsedCommandLine::Action::Convert) << parsed.error.toStdString();
        EXPECT_EQ(parsed.request.threads, threads) << options.join(' ').toStdString();
    }
    // Negative, above 256, non-numeric, fractional and empty values are all refused, each with the
    // same message naming the range.
    for (const char* value : {"-1", "257", "many", "1.5", ""}) {
        const ParsedCommandLine parsed = parseCommandLine(
            {"tessarine-studio", "--convert", "--beside-source", "--threads", value, "a.pdf"}, 2,
            "/opt/tessarine");
        EXPECT_EQ(parsed.action, ParsedCommandLine::Action::Error) << value;
        EXPECT_TRUE(parsed.error.contains("--threads takes a number from 0 to 256")) << value;
    }
}
