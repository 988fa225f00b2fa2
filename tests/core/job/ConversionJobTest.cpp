// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/converter/ConverterProcess.h"
#include "core/documents/PageCounter.h"
#include "core/job/ConversionJob.h"
#include "core/results/OutputClaims.h"

#include "support/FakeConverter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ConversionJobTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath("in"));
        ASSERT_TRUE(QDir(dir.path()).mkpath("out"));
        ASSERT_TRUE(QDir(dir.path()).mkpath("bin"));
        // The source path is set as soon as the fixture is built, so it is ready here; the file
        // itself is written only now.
        ASSERT_TRUE(fake::writeFile(source, "%PDF-1.4 stand-in"));
    }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }
    // Each call writes the script again under the same name, so within one test the last body
    // given is the converter that runs.
    QString converter(const QString& body) {
        return fake::writeConverter(path("bin"), "conv", body);
    }

    QTemporaryDir dir;
    // These initializers call path(), which reads dir; this works only because dir is declared,
    // and so constructed, before them.
    QString source = path("in/a.pdf");
    QString output = path("out/a.djvu");
};

}  // namespace

TEST_F(ConversionJobTest, ValidResultReplacesAnEarlierOutput) {
    ASSERT_TRUE(fake::writeFile(output, "earlier result"));
    // The script first records its arguments and then writes valid DjVu bytes to its output
    // argument.
    fake::OneFileJob file(source, output, converter(fake::kRecordArguments + fake::kWriteDjvu));
    const ConversionResult result = file.run();

    EXPECT_TRUE(result.converted) << result.reason.toStdString();
    EXPECT_EQ(result.failure, FailureKind::None);
    EXPECT_EQ(result.outputPath, output);
    EXPECT_EQ(fake::readAll(output), fake::kDjvuBytes);
    EXPECT_TRUE(fake::leftoverParts(path("out")).isEmpty());

    // The converter wrote to a fresh ASCII name in the output folder, never to the output.
    const QStringList arguments = fake::recordedArguments(path("bin"));
    // There are four arguments: $1 is -o, $2 is the temporary output, $3 is --, and $4 is the
    // source. That is why the scripts in these tests write to "$2".
    ASSERT_EQ(arguments.size(), 4);
    EXPECT_EQ(arguments[0], "-o");
    EXPECT_EQ(QFileInfo(arguments[1]).absolutePath(), path("out"));
    EXPECT_TRUE(QFileInfo(arguments[1]).fileName().startsWith(".tessarine-"));
    EXPECT_TRUE(arguments[1].endsWith(".part"));
    EXPECT_EQ(arguments.mid(2), QStringList({"--", source}));
    // The text shown to the user names the final output rather than the temporary one, quotes
    // every path, and leaves out the "--".
    EXPECT_EQ(file.commandLineText(),
              "\"" + file.settings().converter + "\" -o \"" + output + "\" \"" + source + "\"");
}

TEST_F(ConversionJobTest, FailedRunsKeepTheEarlierOutputAndLeaveNoPartialFile) {
    struct Case {
        const char* name;
        QString body;
        FailureKind kind;
        QString reason;
    };
    // Each body is a shell script that gets the argument list checked above; the reason text
    // expected for each case is matched exactly.
    const std::vector<Case> cases = {
        {"message", "echo 'Unable to load document' >&2; exit 1", FailureKind::ExitCode,
         "Unable to load document"},
        {"silent exit", "exit 2", FailureKind::ExitCode, "the converter ended with exit code 2"},
        {"crash", "echo partial > \"$2\"; kill -SEGV $$", FailureKind::Crashed,
         "the converter crashed"},
        {"nothing written", "exit 0", FailureKind::NoOutput, "the converter wrote no DjVu output"},
        {"garbage", "echo garbage > \"$2\"", FailureKind::NoOutput,
         "the converter wrote no DjVu output"},
        {"removed its output", "rm -f \"$2\"", FailureKind::NoOutput,
         "the converter wrote no DjVu output"},
        {"valid file but failed", fake::kWriteDjvu + "exit 1", FailureKind::ExitCode,
         "the converter ended with exit code 1"},
        // The first 64 bytes of a bundled document whose form is 903 bytes long.
        {"cut-off DjVu file",
         "printf 'AT&TFORM\\000\\000\\003\\207DJVM' > \"$2\"; head -c 48 /dev/zero >> \"$2\"",
         FailureKind::NoOutput, "the converter wrote an incomplete DjVu file"},
        {"signature only", "printf 'AT&TFORM' > \"$2\"", FailureKind::NoOutput,
         "the converter wrote an incomplete DjVu file"},
        // A page form of the right length whose body is text.
        {"good header, garbage body",
         "printf 'AT&TFORM\\000\\000\\000\\024DJVUgarbage garbage!' > \"$2\"",
         FailureKind::NoOutput,
         "the converter wrote a damaged DjVu file: a part of it reaches past its end"},
        {"page without its description", "printf 'AT&TFORM\\000\\000\\000\\004DJVU' > \"$2\"",
         FailureKind::NoOutput,
         "the converter wrote a damaged DjVu file: a page lacks its page description"},
    };
    // Each case begins with an earlier result in place, and it must leave that file untouched and
    // no temporary file behind.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The earlier result is written again for each case, so no case depends on what the one
        // before it did.
        ASSERT_TRUE(fake::writeFile(output, "earlier result"));
        fake::OneFileJob file(source, output, converter(c.body));
        const ConversionResult result = file.run();
        EXPECT_FALSE(result.converted);
        EXPECT_EQ(result.failure, c.kind);
        EXPECT_EQ(result.reason, c.reason);
        EXPECT_EQ(fake::readAll(output), "earlier result");
        EXPECT_TRUE(fake::leftoverParts(path("out")).isEmpty());
    }
}

// The same file is named four ways: directly, through a "." segment, through a ".." that passes
// through out, and through a linked folder. All four must be seen as the source.
TEST_F(ConversionJobTest, OutputThatIsTheSourceIsNeverConverted) {
    const QString djvu = path("in/b.djvu");
    ASSERT_TRUE(fake::writeFile(djvu, "source document"));
    // inlink is a symbolic link to the in folder, so inlink/b.djvu is the source itself.
    ASSERT_TRUE(QFile::link(path("in"), path("inlink")));
    const QString program = converter(fake::kRecordArguments + fake::kWriteDjvu);
    for (const QString& out :
         {djvu, path("in/./b.djvu"), path("out/../in/b.djvu"), path("inlink/b.djvu")}) {
        fake::OneFileJob file(djvu, out, program);
        const ConversionResult result = file.run();
        EXPECT_FALSE(result.converted) << out.toStdString();
        EXPECT_EQ(result.failure, FailureKind::SameAsSource);
        EXPECT_EQ(fake::readAll(djvu), "source document");
    }
    // The argument recorder would have written this file if the converter had started for any of
    // the four outputs.
    EXPECT_FALSE(QFileInfo::exists(path("bin/args.bin")));  // never started
    EXPECT_TRUE(fake::leftoverParts(path("in")).isEmpty());
}

TEST_F(ConversionJobTest, MissingConverterOrUnwritableFolderFailBeforeStarting) {
    fake::OneFileJob noConverter(source, output, "");
    // Ended means the job finished inside start and never ran a converter, so its result can be
    // read at once.
    EXPECT_EQ(noConverter.job().start(0), ConversionJob::Start::Ended);
    EXPECT_EQ(noConverter.job().result().failure, FailureKind::ConverterMissing);
    EXPECT_EQ(noConverter.job().result().reason, "converter not found");
    EXPECT_TRUE(fake::leftoverParts(path("out")).isEmpty());

    ASSERT_TRUE(fake::writeFile(path("afile"), "x"));
    const QString program = converter(fake::kWriteDjvu);
    // Two outputs have no usable folder: one whose folder does not exist, and one whose folder is
    // an ordinary file.
    for (const QString& out : {path("missing/a.djvu"), path("afile/a.djvu")}) {
        fake::OneFileJob file(source, out, program);
        EXPECT_EQ(file.job().start(0), ConversionJob::Start::Ended) << out.toStdString();
        EXPECT_EQ(file.job().result().failure, FailureKind::CannotWriteFolder);
        // The reason names the folder that could not be written, not the file.
        EXPECT_TRUE(file.job().result().reason.contains(QFileInfo(out).absolutePath()))
            << file.job().result().reason.toStdString();
    }
}

TEST_F(ConversionJobTest, SameOutputTwiceInOneRunGetsANumberedName) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("in2"));
    const QString second = path("in2/a.pdf");
    ASSERT_TRUE(fake::writeFile(second, "%PDF"));
    const QString program = converter(fake::kWriteDjvu);
    OutputClaims claims;
    // Both jobs share one set of claims, and that is how the second job learns that the output is
    // already taken.
    fake::OneFileJob first(source, output, program, &claims);
    fake::OneFileJob later(second, output, program, &claims);
    EXPECT_TRUE(first.run().converted);
    const ConversionResult result = later.run();
    EXPECT_TRUE(result.converted);
    // The later job gets " (2)" before the extension, and the first job's output stays as it was
    // written.
    EXPECT_EQ(result.outputPath, path("out/a (2).djvu"));
    EXPECT_TRUE(later.commandLineText().contains("\"" + path("out/a (2).djvu") + "\""));
    EXPECT_EQ(fake::readAll(path("out/a (2).djvu")), fake::kDjvuBytes);
    EXPECT_EQ(fake::readAll(output), fake::kDjvuBytes);
}

TEST_F(ConversionJobTest, UnfinishedConversionRemovesItsTemporaryOutput) {
    // The script marks that it runs by touching a file named after its temporary output, then
    // sleeps far longer than the test lasts.
    const QString program = converter("touch \"$2.ready\"; exec sleep 60");
    QString unfinished;
    {
        // Ended with the job while its converter runs.
        fake::OneFileJob file(source, output, program);
        ASSERT_EQ(file.job().start(0), ConversionJob::Start::Running);
        const QStringList parts = fake::leftoverParts(path("out"));
        // The temporary output already exists right after start, before the script has written
        // anything.
        ASSERT_EQ(parts.size(), 1);
        unfinished = path("out/" + parts.first());
        ASSERT_TRUE(fake::waitForFile(unfinished + ".ready"));
        // The marker is removed so that only the temporary output is left for the cleanup checks.
        QFile::remove(unfinished + ".ready");
    }
    // Destroying the job while its converter still ran removed the temporary output.
    EXPECT_TRUE(fake::leftoverParts(path("out")).isEmpty());

    // Stopped while running: the unfinished output goes, the run counts as failed.
    fake::OneFileJob file(source, output, program);
    QSignalSpy ended(&file.job(), &ConversionJob::ended);
    ASSERT_EQ(file.job().start(0), ConversionJob::Start::Running);
    unfinished = path("out/" + fake::leftoverParts(path("out")).value(0));
    ASSERT_TRUE(fake::waitForFile(unfinished + ".ready"));
    QFile::remove(unfinished + ".ready");
    file.job().stop(2000);
    // By the time stop returns, ended has been emitted exactly once.
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(file.job().result().failure, FailureKind::Stopped);
    EXPECT_FALSE(QFileInfo::exists(output));
    EXPECT_TRUE(fake::leftoverParts(path("out")).isEmpty());
}

// The verdict waits for the file's own count only: an earlier file whose count hangs does
// not hold it up, and the count it waited for is the one it was judged against.
TEST_F(ConversionJobTest, TheVerdictNeverWaitsBehindAnotherFilesCount) {
    // slow.pdf is queued before the source, so the counter's first child hangs on it while the
    // source waits behind.
    ASSERT_TRUE(fake::writeFile(path("in/slow.pdf"), "%PDF-1.4 stand-in"));
    // The first reading child hangs; every later one answers 1 page.
    const QString reader =
        fake::writeConverter(path("bin"), "reader",
                             "if [ ! -e \"$HERE/hung\" ]; then\n"
                             "  touch \"$HERE/hung\"; exec sleep 600\n"
                             "fi\n"
                             "stdbuf -oL tr '\\000' '\\n' | while read -r p; do echo 1; done\n");
    fake::OneFileJob file(source, output, converter(fake::kWriteDjvu));
    file.counter().setCountingProgram(reader);
    file.counter().setTimeLimit(600000);
    // The counter's own time limit is ten minutes, so during the test nothing but the verdict's
    // own count can answer the source.
    file.counter().countAhead({path("in/slow.pdf"), source});
    ASSERT_TRUE(fake::waitForFile(path("bin/hung")));

    // The run finishes even though the queue is still held up by slow.pdf.
    const ConversionResult result = file.run();
    EXPECT_TRUE(result.converted) << result.reason.toStdString();
    // The source was counted at 1 page by a later child, and that count is the one it was judged
    // against.
    EXPECT_EQ(file.counter().knownPages(source), 1);
    // The hung count of slow.pdf is still running, untouched by the run.
    EXPECT_TRUE(file.counter().isPending(path("in/slow.pdf")));
}

// The time limit covers the wait for the file's own count: a converter that ended in time is
// judged without the count, as one whose pages are unknown.
TEST_F(ConversionJobTest, TheTimeLimitEndsTheWaitForTheFilesOwnCount) {
    const QString reader =
        fake::writeConverter(path("bin"), "reader", "touch \"$HERE/hung\"; exec sleep 600\n");
    fake::OneFileJob file(source, output, converter(fake::kWriteDjvu));
    // The job's limit of one second ends the wait long before the counter's limit of 600000 ms
    // would.
    file.settings().timeLimitSeconds = 1;
    file.counter().setCountingProgram(reader);
    file.counter().setTimeLimit(600000);
    // This puts the source's count in progress, and the reader below hangs on it for good.
    file.countPages();
    ASSERT_TRUE(fake::waitForFile(path("bin/hung")));

    const ConversionResult result = file.run();
    EXPECT_TRUE(result.converted) << result.reason.toStdString();
    // The run neither waited for the count nor ended it: the source is still pending.
    EXPECT_TRUE(file.counter().isPending(source));
}
