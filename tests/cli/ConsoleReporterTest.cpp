// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ConsoleReporter.h"

#include "cli/ConsoleMessages.h"
#include "core/report/ReportLocations.h"
#include "core/report/ReportSteps.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// Reads the whole file from its start, decoding with the local 8-bit encoding. The loop ends when
// fread returns 0, at end of file or on an error.
QString readBack(std::FILE* file) {
    std::rewind(file);
    QByteArray text;
    char buffer[256];
    while (const size_t n = std::fread(buffer, 1, sizeof buffer, file)) {
        text.append(buffer, static_cast<qsizetype>(n));
    }
    return QString::fromLocal8Bit(text);
}

// The command line says what failed in one "path: reason" line per failure, never with the
// window's report text (location, line number, support address).
TEST(ConsoleReporter, OneLinePerFailureNamingTheSubject) {
    // The unique_ptr closes the temporary file when the test leaves, also after a failed
    // assertion.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> out(std::tmpfile(), &std::fclose);
    ASSERT_TRUE(out);
    ConsoleReporter reporter(out.get());
    ReportingProcedure proc(reporter, reportLocation(ReportSite::FolderScan));
    reporter.setSubject("/data/scans");
    proc.step(FolderScanStep::ReadFolderAttributes, [] { raiseError(ErrorNumber::PathNotFound); });
    // An empty subject leaves the line with only the program name and the reason, as the second
    // expected line shows.
    reporter.setSubject(QString());
    proc.step(FolderScanStep::CheckNotHiddenSystem, [] { raiseError(ErrorNumber::DeviceIoError); });

    // A subject holding a newline is printed in the shell's $'...' quoting, so each failure still
    // takes one line.
    reporter.setSubject("/data/new\nline");
    proc.step(FolderScanStep::ReadFolderAttributes, [] { raiseError(ErrorNumber::PathNotFound); });

    const QString program = programName() + ": ";
    EXPECT_EQ(readBack(out.get()), program + "/data/scans: Path not found\n" + program +
                                       "Device I/O error\n" + program +
                                       "$'/data/new\\nline': Path not found\n");
    // Each step that raised an error counts as one report, three here.
    EXPECT_EQ(reporter.reportCount(), 3);
}

}  // namespace
