// SPDX-License-Identifier: GPL-3.0-or-later
// The batch recipes of README.md run as a user pastes them: the commands are taken from the
// README itself, with /shared (the storage every machine mounts) moved into a temporary
// folder and `tessarine-studio` on PATH as the built program, with a stand-in `pdf2djvu`
// before it on PATH (what is tried here is the recipes, not the converter). GNU parallel
// runs every part here (hosts.txt holds ":"); the Slurm job script is run as two
// resubmitted array tasks would run it; the jq query lists what failed.

#include "support/FakeConverter.h"
#include "support/FileTree.h"
#include "support/ProgramRun.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using e2e::Outcome;

// The ```sh blocks of the README, as written.
QStringList shellBlocks() {
    QFile readme(QStringLiteral(TESSARINE_SOURCE_DIR "/README.md"));
    if (!readme.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QString text = QString::fromUtf8(readme.readAll());
    static const QRegularExpression block(QStringLiteral("```sh\\n(.*?)```"),
                                          QRegularExpression::DotMatchesEverythingOption);
    QStringList blocks;
    for (auto it = block.globalMatch(text); it.hasNext();) {
        blocks << it.next().captured(1);
    }
    return blocks;
}

QString blockWith(const QString& marker) {
    for (const QString& block : shellBlocks()) {
        if (block.contains(marker)) {
            return block;
        }
    }
    return QString();
}

// The sources of one report file: {source, status} of each line.
QMap<QString, QString> reported(const QString& reportFile) {
    QMap<QString, QString> result;
    QFile file(reportFile);
    if (!file.open(QIODevice::ReadOnly)) {
        return result;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (!line.trimmed().isEmpty()) {
            const QJsonObject object = QJsonDocument::fromJson(line).object();
            result[object[QStringLiteral("source")].toString()] =
                object[QStringLiteral("status")].toString();
        }
    }
    return result;
}

class ReadmeRecipes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tools_.isValid());
        // `tessarine-studio` as an installed copy is found: on PATH.
        ASSERT_TRUE(QFile::link(QStringLiteral(TESSARINE_EXECUTABLE),
                                tools_.filePath(QStringLiteral("tessarine-studio"))));
        fake::writeConverter(tools_.path(), QStringLiteral("pdf2djvu"), fake::kWriteDjvu);
        env_ = e2e::headlessEnvironment();
        env_.insert(QStringLiteral("PATH"),
                    tools_.path() + u':' + env_.value(QStringLiteral("PATH")));
        env_.insert(QStringLiteral("PARALLEL_HOME"), tools_.filePath(QStringLiteral("parallel")));
        for (int box = 0; box < 3; ++box) {
            for (int n = 0; n < 8; ++n) {
                sources_ << tree_.file(
                    QStringLiteral("shared/scans/box%1/doc%2.pdf").arg(box).arg(n),
                    fake::minimalPdf());
            }
        }
        tree_.file(QStringLiteral("hosts.txt"), ":\n");
    }

    // The recipe with the shared storage moved into the test's folder, run by sh.
    Outcome runRecipe(const QString& recipe, const QProcessEnvironment& env) {
        QString script = recipe;
        script.replace(QStringLiteral("/shared"), shared());
        QProcess shell;
        shell.setWorkingDirectory(tree_.path());
        e2e::startOther(shell, QStringLiteral("/bin/sh"),
                        {QStringLiteral("-e"), QStringLiteral("-c"), script}, env);
        return e2e::finish(shell);
    }

    QString shared() const { return tree_.path(QStringLiteral("shared")); }

    // The results that are not there as DjVu files. Names repeat from box to box, so the
    // results are "doc0.djvu", "doc0 (2).djvu" and "doc0 (3).djvu" and so on.
    QStringList missingResults() const {
        QStringList missing;
        for (int n = 0; n < 8; ++n) {
            for (const QString& suffix :
                 {QString(), QStringLiteral(" (2)"), QStringLiteral(" (3)")}) {
                const QString name = QStringLiteral("doc%1%2.djvu").arg(n).arg(suffix);
                QFile result(shared() + QStringLiteral("/djvu/") + name);
                if (!result.open(QIODevice::ReadOnly) || result.read(8) != "AT&TFORM") {
                    missing << name;
                }
            }
        }
        return missing;
    }

    QTemporaryDir tools_;
    FileTree tree_;
    QStringList sources_;
    QProcessEnvironment env_;
};

}  // namespace

TEST_F(ReadmeRecipes, ParallelThenSlurmResubmissionThenTheFailureQuery) {
    if (QStandardPaths::findExecutable(QStringLiteral("parallel")).isEmpty()) {
        GTEST_SKIP() << "GNU parallel is not installed";
    }
    const QString parallelRecipe = blockWith(QStringLiteral("parallel --sshloginfile hosts.txt"));
    ASSERT_FALSE(parallelRecipe.isEmpty()) << "README.md has no GNU parallel recipe";
    // The recipe makes the folders it writes to; the sources are the user's.
    ASSERT_FALSE(QDir(shared() + QStringLiteral("/djvu")).exists());
    const Outcome parallel = runRecipe(parallelRecipe, env_);
    ASSERT_EQ(parallel.exitCode, 0) << parallel.err.toStdString();
    EXPECT_EQ(missingResults(), QStringList());
    EXPECT_TRUE(QFile::exists(shared() + QStringLiteral("/reports/parallel.log")));
    QMap<QString, QString> all;
    for (int k = 1; k <= 16; ++k) {
        const auto part = reported(shared() + QStringLiteral("/reports/shard-%1.jsonl").arg(k));
        for (auto it = part.begin(); it != part.end(); ++it) {
            EXPECT_FALSE(all.contains(it.key())) << "in two parts: " << it.key().toStdString();
            all[it.key()] = it.value();
        }
    }
    EXPECT_EQ(all.size(), sources_.size());

    // Parts 3 and 7 lost their results; the job script, resubmitted with --array=3,7, runs
    // them again as parts of 16 (Slurm counts 2 tasks in that array).
    const QString slurmScript = blockWith(QStringLiteral("#SBATCH"));
    ASSERT_FALSE(slurmScript.isEmpty()) << "README.md has no Slurm job script";
    QStringList lost;
    for (int k : {3, 7}) {
        for (const QString& source :
             reported(shared() + QStringLiteral("/reports/shard-%1.jsonl").arg(k)).keys()) {
            lost << source;
        }
    }
    ASSERT_FALSE(lost.isEmpty()) << "parts 3 and 7 held no files";
    QDir(shared() + QStringLiteral("/djvu")).removeRecursively();
    QDir().mkpath(shared() + QStringLiteral("/djvu"));
    for (int k : {3, 7}) {
        QProcessEnvironment task = env_;
        task.insert(QStringLiteral("SLURM_ARRAY_TASK_ID"), QString::number(k));
        task.insert(QStringLiteral("SLURM_ARRAY_TASK_COUNT"), QStringLiteral("2"));
        task.insert(QStringLiteral("SLURM_CPUS_PER_TASK"), QStringLiteral("2"));
        const Outcome outcome = runRecipe(slurmScript, task);
        EXPECT_EQ(outcome.exitCode, 0) << k << "\n" << outcome.err.toStdString();
        EXPECT_TRUE(outcome.err.contains(QStringLiteral("Shard %1/16").arg(k)))
            << outcome.err.toStdString();
    }
    EXPECT_EQ(QDir(shared() + QStringLiteral("/djvu")).entryList(QDir::Files).size(), lost.size());

    // The failure query, over every report: only a file that a later run did not convert.
    if (QStandardPaths::findExecutable(QStringLiteral("jq")).isEmpty()) {
        GTEST_SKIP() << "jq is not installed: the failure query was not run";
    }
    const QString query = blockWith(QStringLiteral("jq "));
    ASSERT_FALSE(query.isEmpty()) << "README.md has no failure query";
    QFile report(shared() + QStringLiteral("/reports/shard-1.jsonl"));
    ASSERT_TRUE(report.open(QIODevice::Append));
    report.write(R"({"source":"/scans/broken.pdf","output":"","status":"failed",)"
                 R"("reason":"the converter failed","seconds":1,"output_bytes":0})"
                 "\n");
    report.close();
    const Outcome failures = runRecipe(query, env_);
    EXPECT_EQ(failures.exitCode, 0) << failures.err.toStdString();
    EXPECT_EQ(failures.out, QStringLiteral("/scans/broken.pdf: the converter failed\n"));
}

// The recipe of searchable scans, with the stand-in converter and the real Tesseract.
TEST_F(ReadmeRecipes, SearchableScans) {
    ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("tesseract")).isEmpty())
        << "Tesseract is not installed (make deps installs it)";
    const QString recipe = blockWith(QStringLiteral("--ocr"));
    ASSERT_FALSE(recipe.isEmpty());
    tree_.file(QStringLiteral("scans/page.pdf"), fake::minimalPdf());
    const Outcome outcome = runRecipe(recipe, env_);
    EXPECT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
    EXPECT_TRUE(QFile::exists(tree_.path(QStringLiteral("djvu/page.djvu"))));
    const QMap<QString, QString> lines = reported(tree_.path(QStringLiteral("scans.jsonl")));
    ASSERT_EQ(lines.size(), 1) << outcome.err.toStdString();
    EXPECT_TRUE(lines.firstKey().endsWith(QStringLiteral("scans/page.pdf")));
    EXPECT_EQ(lines.first(), "converted") << outcome.err.toStdString();
}
