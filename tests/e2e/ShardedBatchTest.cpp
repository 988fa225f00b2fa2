// SPDX-License-Identifier: GPL-3.0-or-later
// Batches split over several runs of the command line: shards started by GNU parallel, and
// a run stopped midway and started again with --skip-existing. The converter is a stand-in
// script, so that a batch of dozens of files stays quick.

#include "core/documents/DjvuFileCheck.h"

#include "support/FakeConverter.h"
#include "support/FileTree.h"
#include "support/ProgramRun.h"
#include "support/QtPrinters.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

using e2e::finish;
using e2e::headlessEnvironment;
using e2e::Outcome;

// A stand-in pdf2djvu: each start appends its source to "started" and writes a small
// complete DjVu file. While a file "hold-<name>" lies beside the script, the source of
// that name instead creates "holding-<name>" and waits in a helper for a minute.
QString holdOrConvert() {
    return QStringLiteral(
               "name=\"$(basename \"$4\")\"\n"
               "echo \"$4\" >> \"$HERE/started\"\n"
               "if [ -e \"$HERE/hold-$name\" ]; then\n"
               "  sleep 60 &\n"
               "  touch \"$HERE/holding-$name\"\n"
               "  wait\n"
               "fi\n") +
           fake::kWriteDjvu;
}

// Every line of a report as a JSON object; a line that is not one fails the test.
QList<QJsonObject> reportLines(const QString& path) {
    QList<QJsonObject> objects;
    const QList<QByteArray> lines = fake::readAll(path).split('\n');
    EXPECT_TRUE(lines.last().isEmpty()) << "the report ends with a whole line";
    for (const QByteArray& line : lines) {
        if (line.isEmpty()) {
            continue;
        }
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << line.constData();
        EXPECT_TRUE(doc.isObject()) << line.constData();
        objects << doc.object();
    }
    return objects;
}

// The path below whichever of the folders it lies in.
QString below(const QString& path, const QStringList& folders) {
    for (const QString& folder : folders) {
        if (path.startsWith(folder + u'/')) {
            return path.mid(folder.size() + 1);
        }
    }
    ADD_FAILURE() << "not below a source folder: " << path.toStdString();
    return path;
}

QStringList names(const QStringList& paths) {
    QStringList result;
    for (const QString& path : paths) {
        result << QFileInfo(path).fileName();
    }
    return result;
}

QMap<QString, int> statusCounts(const QList<QJsonObject>& lines) {
    QMap<QString, int> counts;
    for (const QJsonObject& line : lines) {
        ++counts[line[QStringLiteral("status")].toString()];
    }
    return counts;
}

}  // namespace

TEST(ShardedBatch, FourShardsThroughGnuParallelConvertEveryFileOnce) {
    const QString parallel = QStandardPaths::findExecutable(QStringLiteral("parallel"));
    if (parallel.isEmpty()) {
        GTEST_SKIP() << "GNU parallel is not installed";
    }
    const e2e::FakeProgramFolder converter(holdOrConvert());
    FileTree tree;
    // 48 sources whose names repeat from folder to folder, so that most results are
    // numbered ("doc0 (2).djvu" ... "doc0 (12).djvu") and the parts must agree on them.
    QStringList relatives;
    for (int box = 0; box < 4; ++box) {
        for (const QString& part : {QString(), QStringLiteral("x/"), QStringLiteral("y/")}) {
            for (int n = 0; n < 4; ++n) {
                relatives << QStringLiteral("box%1/%2doc%3.pdf").arg(box).arg(part).arg(n);
            }
        }
    }
    for (const QString& relative : relatives) {
        tree.file(QStringLiteral("in/") + relative, fake::minimalPdf());
    }
    const QString in = tree.path(QStringLiteral("in"));
    // Two of the machines see the tree at another place.
    const QString mounted = tree.link(QStringLiteral("mnt/archive"), QStringLiteral("in"));
    const QString out = tree.folder(QStringLiteral("out"));
    const QString reports = tree.folder(QStringLiteral("reports"));

    // The whole batch in one run names every result as the parts must.
    const QString reference = tree.folder(QStringLiteral("reference"));
    QProcess whole;
    e2e::start(whole, {"--convert", "--program-folder", converter.path(), "--report",
                       tree.path("reference.jsonl"), "--output-dir", reference, in});
    ASSERT_EQ(finish(whole).exitCode, 0);
    QMap<QString, QString> expected;  // relative source path -> output name
    for (const QJsonObject& line : reportLines(tree.path("reference.jsonl"))) {
        expected[below(line["source"].toString(), {in})] =
            QFileInfo(line["output"].toString()).fileName();
    }
    ASSERT_EQ(expected.size(), relatives.size());
    converter.takeLines("started");

    QTemporaryDir parallelHome;
    QProcessEnvironment env = headlessEnvironment();
    env.insert(QStringLiteral("PARALLEL_HOME"), parallelHome.path());
    QProcess shards;
    e2e::startOther(shards, parallel,
                    {"--will-cite",
                     "--jobs",
                     "4",
                     "--link",
                     "-q",
                     e2e::programPath(),
                     "--convert",
                     "--program-folder",
                     converter.path(),
                     "--shard",
                     "{1}/4",
                     "--skip-existing",
                     "--report",
                     reports + "/shard-{1}.jsonl",
                     "--output-dir",
                     out,
                     "{2}",
                     ":::",
                     "1",
                     "2",
                     "3",
                     "4",
                     ":::",
                     in,
                     mounted,
                     in,
                     mounted},
                    env);
    const Outcome outcome = finish(shards);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();

    // Each part said how much of the batch it took; together the whole of it.
    int told = 0;
    const QRegularExpression shardLine(QStringLiteral("Shard ([1-4])/4: (\\d+) of 48 files"));
    for (auto it = shardLine.globalMatch(outcome.err); it.hasNext();) {
        told += it.next().captured(2).toInt();
    }
    EXPECT_EQ(told, relatives.size()) << outcome.err.toStdString();

    // Every source was converted once, wherever its machine mounted the tree.
    QStringList started;
    for (const QString& source : converter.takeLines("started")) {
        started << below(source, {in, mounted});
    }
    started.sort();
    QStringList all = relatives;
    all.sort();
    EXPECT_EQ(started, all);

    // The reports together name each file once, converted, with the reference's output.
    QMap<QString, QString> reported;
    for (int k = 1; k <= 4; ++k) {
        for (const QJsonObject& line :
             reportLines(reports + QStringLiteral("/shard-%1.jsonl").arg(k))) {
            const QString relative = below(line["source"].toString(), {in, mounted});
            EXPECT_FALSE(reported.contains(relative))
                << "reported twice: " << relative.toStdString();
            EXPECT_EQ(line["status"].toString(), QStringLiteral("converted"))
                << relative.toStdString();
            EXPECT_EQ(line["output_bytes"].toInteger(), fake::kDjvuBytes.size())
                << relative.toStdString();
            reported[relative] = QFileInfo(line["output"].toString()).fileName();
        }
    }
    EXPECT_EQ(reported, expected);
    EXPECT_EQ(QDir(out).entryList(QDir::Files | QDir::Hidden),
              QDir(reference).entryList(QDir::Files | QDir::Hidden));
}

TEST(ShardedBatch, AStoppedRunStartedAgainWithSkipExistingConvertsOnlyTheRest) {
    const e2e::FakeProgramFolder converter(holdOrConvert());
    FileTree tree;
    const QDateTime written = QDateTime::currentDateTime().addSecs(-3600);
    QStringList sources;
    for (int i = 0; i < 10; ++i) {
        sources << tree.file(QStringLiteral("in/f%1.pdf").arg(i, 2, 10, QChar(u'0')),
                             fake::minimalPdf());
        QFile file(sources.last());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(written, QFileDevice::FileModificationTime));
    }
    const QString out = tree.folder(QStringLiteral("out"));
    const auto output = [&](int i) {
        return out + QStringLiteral("/f%1.djvu").arg(i, 2, 10, QChar(u'0'));
    };
    // Left by earlier runs: f01's result, made by the program from f01 as it is; a result
    // that nothing proves to be f07's (written by another tool, older than its source); and
    // one cut short (newer, but not a whole DjVu file).
    {
        QProcess earlier;
        e2e::start(earlier, {"--convert", "--program-folder", converter.path(), "--output-dir", out,
                             sources[1]});
        ASSERT_EQ(finish(earlier).exitCode, 0);
        converter.takeLines("started");
    }
    ASSERT_TRUE(fake::writeFile(output(7), fake::kDjvuBytes));
    {
        QFile file(output(7));
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(written.addSecs(-60), QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(fake::writeFile(output(8), fake::kDjvuBytes.left(12)));
    const QString report = tree.path(QStringLiteral("report.jsonl"));
    const QStringList command = {"--convert",
                                 "--jobs",
                                 "1",
                                 "--skip-existing",
                                 "--report",
                                 report,
                                 "--program-folder",
                                 converter.path(),
                                 "--output-dir",
                                 out,
                                 tree.path("in")};

    // The first run is stopped while it converts f05.
    ASSERT_TRUE(fake::writeFile(converter.file("hold-f05.pdf"), ""));
    QProcess first;
    e2e::start(first, command);
    ASSERT_TRUE(fake::waitForFile(converter.file("holding-f05.pdf")));
    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    const Outcome stopped = finish(first);
    EXPECT_EQ(stopped.exitCode, 128 + SIGTERM) << stopped.err.toStdString();
    EXPECT_EQ(names(converter.takeLines("started")),
              (QStringList{"f00.pdf", "f02.pdf", "f03.pdf", "f04.pdf", "f05.pdf"}));
    const QList<QJsonObject> firstLines = reportLines(report);
    EXPECT_EQ(statusCounts(firstLines),
              (QMap<QString, int>{{"converted", 4}, {"skipped", 1}, {"failed", 1}}));
    ASSERT_FALSE(firstLines.isEmpty());
    EXPECT_EQ(firstLines.last()["source"].toString(), sources[5]);
    EXPECT_TRUE(firstLines.last()["reason"].toString().contains(QStringLiteral("stopped")));

    // Started again, the same command converts only what is left.
    QFile::remove(converter.file("hold-f05.pdf"));
    QProcess second;
    e2e::start(second, command);
    const Outcome resumed = finish(second);
    EXPECT_EQ(resumed.exitCode, 0) << resumed.err.toStdString();
    EXPECT_EQ(names(converter.takeLines("started")),
              (QStringList{"f05.pdf", "f06.pdf", "f07.pdf", "f08.pdf", "f09.pdf"}));
    EXPECT_TRUE(resumed.err.contains(QStringLiteral("Converted 5 of 10 files")) &&
                resumed.err.contains(QStringLiteral("(5 skipped as up to date, 0 failed)")))
        << resumed.err.toStdString();

    const QList<QJsonObject> lines = reportLines(report);
    ASSERT_EQ(lines.size(), firstLines.size() + sources.size());
    const QList<QJsonObject> secondLines = lines.mid(firstLines.size());
    EXPECT_EQ(statusCounts(secondLines), (QMap<QString, int>{{"converted", 5}, {"skipped", 5}}));
    for (const QJsonObject& line : secondLines) {
        const int index = static_cast<int>(sources.indexOf(line["source"].toString()));
        ASSERT_GE(index, 0) << line["source"].toString().toStdString();
        EXPECT_EQ(line["status"].toString(),
                  index < 5 ? QStringLiteral("skipped") : QStringLiteral("converted"))
            << index;
        EXPECT_EQ(line["output"].toString(), output(index));
    }
    for (int i = 0; i < sources.size(); ++i) {
        EXPECT_TRUE(isCompleteDjvuFile(output(i))) << i;
    }
    EXPECT_TRUE(fake::leftoverParts(out).isEmpty());
}
