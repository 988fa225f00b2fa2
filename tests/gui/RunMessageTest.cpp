// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/batch/RunTally.h"
#include "core/converter/ConverterLocator.h"
#include "gui/RunMessage.h"

#include <gtest/gtest.h>

namespace {

// converted() is a success with no reason. failed() carries the kind and the reason that the
// message prints after the source path.
ConversionResult converted() {
    return {true, FailureKind::None, {}, "/out/x.djvu"};
}
ConversionResult failed(FailureKind kind, const QString& reason) {
    return {false, kind, reason, "/out/x.djvu"};
}

// A run's tally that adds files in the order they end.
struct Report {
    // Each file is added at index endedCount(), so files take positions 0, 1, 2 in the order they
    // end.
    void add(const QString& source, const ConversionResult& result) {
        tally.add(tally.endedCount(), source, result);
    }
    QString message(const QString& programFolder) const { return runMessage(tally, programFolder); }

    RunTally tally;
};

}  // namespace

// An empty tally also gives "Done.", as does one where every file converted.
TEST(RunMessage, DoneOnlyWhenNothingFailed) {
    EXPECT_EQ(Report().message("/app"), "Done.");
    Report report;
    report.add("/in/a.pdf", converted());
    report.add("/in/b.pdf", converted());
    EXPECT_EQ(report.message("/app"), "Done.");
    EXPECT_EQ(report.tally.endedCount(), 2);
    EXPECT_EQ(report.tally.failedCount(), 0);
}

// The message is "failed of ended", a blank line, then one "source: reason" line per failure, in
// the order added. With a total of 1 the noun is singular.
TEST(RunMessage, SaysHowManyOfHowManyFailedAndWhy) {
    Report report;
    report.add("/in/a.pdf", converted());
    report.add("/in/b.pdf", failed(FailureKind::ExitCode, "Unable to load document"));
    report.add("/in/c.pdf", failed(FailureKind::Crashed, "the converter crashed"));
    EXPECT_EQ(report.message("/app"),
              "2 of 3 files could not be converted.\n\n"
              "/in/b.pdf: Unable to load document\n"
              "/in/c.pdf: the converter crashed");

    Report single;
    single.add("/in/a.pdf", failed(FailureKind::NoOutput, "the converter wrote no DjVu output"));
    EXPECT_EQ(single.message("/app"),
              "1 of 1 file could not be converted.\n\n"
              "/in/a.pdf: the converter wrote no DjVu output");
}

// With 13 failures the first ten are listed (1 to 10) and the other three are folded into "... and
// 3 more".
TEST(RunMessage, ListsTheFirstTenFailuresAndCountsTheRest) {
    Report report;
    for (int i = 1; i <= 13; ++i) {
        report.add(QString("/in/%1.pdf").arg(i), failed(FailureKind::ExitCode, "bad"));
    }
    const QString text = report.message("/app");
    EXPECT_TRUE(text.startsWith("13 of 13 files could not be converted.")) << text.toStdString();
    EXPECT_TRUE(text.contains("/in/10.pdf: bad"));
    EXPECT_FALSE(text.contains("/in/11.pdf"));
    EXPECT_TRUE(text.endsWith("... and 3 more"));
}

// Four missing-converter failures bring the install hint and the bundled converter path once each,
// not once per file. A failure of another kind is still listed on its own line.
TEST(RunMessage, MissingConverterIsExplainedOnce) {
    Report report;
    for (int i = 1; i <= 4; ++i) {
        report.add(QString("/in/%1.pdf").arg(i),
                   failed(FailureKind::ConverterMissing, "converter not found"));
    }
    report.add("/in/same.djvu", failed(FailureKind::SameAsSource, "would replace the source"));
    const QString text = report.message("/opt/tessarine");
    EXPECT_TRUE(report.tally.converterMissing());
    EXPECT_TRUE(text.startsWith("5 of 5 files could not be converted.\n\n"));
    EXPECT_EQ(text.count("sudo apt-get install pdf2djvu"), 1);
    EXPECT_EQ(text.count(bundledConverterPath("/opt/tessarine")), 1);
    EXPECT_TRUE(text.contains("/in/same.djvu: would replace the source"));
}
