// SPDX-License-Identifier: GPL-3.0-or-later
// A written result is read in the checker's child, never in this process: its structure,
// then DjVuLibre reads every page's information; a stop while it is read ends the job at
// once, and nothing is saved.

#include "core/documents/ResultChecker.h"
#include "core/job/ConversionJob.h"

#include "support/DjvuBytes.h"
#include "support/FakeConverter.h"
#include "support/ProcessState.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace djvubytes;

// A page whose INFO chunk says it is 0 by 0 pixels: its structure holds.
QByteArray pageOfNoSize() {
    return form("DJVU", chunk("INFO", QByteArray(10, '\0')));
}

class ResultCheckerTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    ResultReading check(const QString& file) {
        ResultChecker checker;
        QSignalSpy checked(&checker, &ResultChecker::checked);
        checker.check(file);
        EXPECT_TRUE(fake::waitUntil([&] { return !checked.isEmpty(); }, 60000));
        if (checked.isEmpty()) {
            return {};
        }
        EXPECT_EQ(checked.first().at(0).toString(), file);
        return checked.first().at(1).value<ResultReading>();
    }

    // A bundled document that DjVuLibre's own tool makes of single pages.
    bool bundle(const QString& name, const QList<QByteArray>& pages) {
        QStringList arguments{QStringLiteral("-c"), path(name)};
        for (qsizetype i = 0; i < pages.size(); ++i) {
            const QString page = path(QStringLiteral("page%1.djvu").arg(i));
            if (!fake::writeFile(page, file(pages[i]))) {
                return false;
            }
            arguments << page;
        }
        QProcess djvm;
        djvm.start(QStringLiteral("djvm"), arguments);
        return djvm.waitForFinished(30000) && djvm.exitCode() == 0;
    }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(ResultCheckerTest, EveryPageIsReadOrTheResultIsNotSound) {
    if (QStandardPaths::findExecutable(QStringLiteral("djvm")).isEmpty()) {
        GTEST_SKIP() << "djvm (DjVuLibre's tools) is not installed";
    }
    ASSERT_TRUE(bundle("two.djvu", {pageForm(), pageForm()}));
    ASSERT_TRUE(bundle("second-of-no-size.djvu", {pageForm(), pageOfNoSize()}));
    struct Case {
        const char* name;
        QByteArray bytes;  // empty: the file made above
        bool sound;
        PageCount pages;
    };
    const Case cases[] = {
        {"page.djvu", page(), true, 1},
        {"two.djvu", {}, true, 2},
        {"cut.djvu", page().left(20), false, std::nullopt},
        // Structures that hold, but that the library cannot read.
        {"directory-without-names.djvu", bundled(3), true, std::nullopt},
        {"page-of-no-size.djvu", file(pageOfNoSize()), true, std::nullopt},
        {"second-of-no-size.djvu", {}, true, std::nullopt},
        {"missing.djvu", {}, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.bytes.isEmpty()) {
            ASSERT_TRUE(fake::writeFile(path(c.name), c.bytes));
        }
        const ResultReading reading = check(path(c.name));
        EXPECT_TRUE(reading.answered);
        EXPECT_EQ(reading.fault == DjvuFault::None, c.sound);
        EXPECT_EQ(reading.pages, c.pages);
    }
}

TEST_F(ResultCheckerTest, AStopWhileTheResultIsReadEndsTheJobAtOnceAndSavesNothing) {
    ASSERT_TRUE(QDir(dir.path()).mkpath("bin"));
    ASSERT_TRUE(fake::writeFile(path("bin/result.djvu"), page()));
    const QString converter =
        fake::writeConverter(path("bin"), "conv", "cat \"$HERE/result.djvu\" > \"$2\"");
    // A reading child that notes its pid and never answers.
    const QString reader =
        fake::writeConverter(path("bin"), "reader", "echo $$ > \"$HERE/pid\"\nexec sleep 600\n");
    ASSERT_TRUE(fake::writeFile(path("a.pdf"), fake::minimalPdf()));
    const QString output = path("a.djvu");
    {
        fake::OneFileJob file(path("a.pdf"), output, converter);
        file.checker().setCheckingProgram(reader);
        ConversionJob& job = file.job();
        ASSERT_EQ(job.start(0), ConversionJob::Start::Running);
        ASSERT_TRUE(fake::waitForFile(path("bin/pid")));
        EXPECT_TRUE(job.isRunning());
        EXPECT_FALSE(job.hasEnded());

        QSignalSpy ended(&job, &ConversionJob::ended);
        job.stop(0);
        EXPECT_EQ(ended.size(), 1);
        EXPECT_EQ(job.result().failure, FailureKind::Stopped);
        EXPECT_FALSE(job.isRunning());
        EXPECT_EQ(QDir(dir.path()).entryList({"*.djvu*"}, QDir::Files | QDir::Hidden),
                  QStringList());
    }  // the checker ends its child with the job's owner
    const qint64 pid = fake::readAll(path("bin/pid")).trimmed().toLongLong();
    EXPECT_TRUE(fake::waitUntil([&] { return !fake::processAlive(pid); }));
    EXPECT_FALSE(QFileInfo::exists(output));
}
