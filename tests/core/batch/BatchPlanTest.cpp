// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/batch/BatchPlan.h"
#include "core/batch/BatchRunner.h"
#include "core/converter/ConverterProcess.h"

#include "support/FakeConverter.h"
#include "support/FileTree.h"
#include "support/QtPrinters.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A batch whose sources share names across folders, so that most outputs are numbered.
QList<BatchFile> batchWithNameClashes(const FileTree& tree) {
    QList<BatchFile> files;
    for (int i = 0; i < 60; ++i) {
        const QString relative = QStringLiteral("vol%1/doc%2.pdf").arg(i % 5).arg(i % 12);
        files.append({tree.path(QStringLiteral("in/") + relative), relative,
                      tree.path(QStringLiteral("out/doc%1.djvu").arg(i % 12))});
    }
    return files;
}

QMap<QString, QString> outputsBySource(const QList<BatchRunner::Item>& items) {
    QMap<QString, QString> outputs;
    for (const BatchRunner::Item& item : items) {
        EXPECT_FALSE(outputs.contains(item.source)) << item.source.toStdString();
        outputs[item.source] = item.outputPath;
    }
    return outputs;
}

void setModified(const QString& path, const QDateTime& time) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

}  // namespace

TEST(BatchPlan, ShardsNameTheirFilesAsTheWholeBatchWould) {
    FileTree tree;
    const QList<BatchFile> files = batchWithNameClashes(tree);
    const BatchPlan whole = planBatch(files, Shard{}, false);
    EXPECT_EQ(whole.batchSize, files.size());
    const QMap<QString, QString> expected = outputsBySource(whole.toConvert);
    ASSERT_EQ(expected.size(), files.size());
    EXPECT_EQ(QSet<QString>(expected.begin(), expected.end()).size(), files.size())
        << "every source has an output of its own";

    for (int count : {2, 3, 4}) {
        QMap<QString, QString> together;
        for (int index = 1; index <= count; ++index) {
            const BatchPlan part = planBatch(files, Shard{index, count}, false);
            EXPECT_EQ(part.batchSize, files.size());
            EXPECT_LT(part.toConvert.size(), files.size()) << index << "/" << count;
            const QMap<QString, QString> outputs = outputsBySource(part.toConvert);
            for (auto it = outputs.begin(); it != outputs.end(); ++it) {
                EXPECT_FALSE(together.contains(it.key()))
                    << "in two parts: " << it.key().toStdString();
                together[it.key()] = it.value();
            }
        }
        EXPECT_EQ(together, expected) << count << " parts";
    }
}

// A shard may hold "doc (2).djvu" without "doc.djvu": the runner claims again in a set
// of its own and must keep the planned name, not take the free "doc.djvu".
TEST(BatchPlan, TheRunnerWritesThePlannedNamesOfAShard) {
    FileTree tree;
    QTemporaryDir bin;
    const QString converter =
        fake::writeConverter(bin.path(), QStringLiteral("conv"), fake::kWriteDjvu);
    QList<BatchFile> files = batchWithNameClashes(tree);
    for (const BatchFile& file : files) {
        tree.file(QStringLiteral("in/") + file.relativePath, "%PDF");
    }
    tree.folder(QStringLiteral("out"));
    const BatchPlan plan = planBatch(files, Shard{2, 3}, false);
    QSet<QString> planned;
    for (const BatchRunner::Item& item : plan.toConvert) {
        planned << item.outputPath;
    }
    const bool hasNumberedOnly =
        std::any_of(planned.begin(), planned.end(), [&](const QString& path) {
            const qsizetype number = path.indexOf(QStringLiteral(" ("));
            return number > 0 && !planned.contains(path.left(number) + QStringLiteral(".djvu"));
        });
    ASSERT_TRUE(hasNumberedOnly) << "the shard should hold a numbered name without its first";

    BatchRunner runner(fake::settingsFor(converter), 2);
    QSignalSpy finished(&runner, &BatchRunner::finished);
    runner.start(plan.toConvert);
    ASSERT_TRUE(finished.wait(30000));
    ASSERT_EQ(runner.convertedCount(), plan.toConvert.size());
    for (int i = 0; i < runner.total(); ++i) {
        EXPECT_EQ(runner.result(i)->outputPath, plan.toConvert[i].outputPath);
    }
    EXPECT_EQ(QDir(tree.path("out")).entryList(QDir::Files).size(), plan.toConvert.size());
}

// Results made by a run, then judged by the next: a result counts as up to date only when
// its record proves it was made from this very source, as it is now, with these options.
TEST(BatchPlan, AResultIsUpToDateOnlyWhenProvenToBeThisSourcesResult) {
    FileTree tree;
    QTemporaryDir bin;
    const QString converter =
        fake::writeConverter(bin.path(), QStringLiteral("conv"), fake::kWriteDjvu);
    const QString a = tree.file(QStringLiteral("in/a/x.pdf"), "%PDF a");
    const QString b = tree.file(QStringLiteral("in/b/x.pdf"), "%PDF bb");
    tree.folder(QStringLiteral("out"));
    const QString first = tree.path(QStringLiteral("out/x.djvu"));
    const QString second = tree.path(QStringLiteral("out/x (2).djvu"));
    QList<BatchFile> files{{a, QStringLiteral("a/x.pdf"), first},
                           {b, QStringLiteral("b/x.pdf"), first}};
    const auto convert = [&](const QList<BatchRunner::Item>& items) {
        BatchRunner runner(fake::settingsFor(converter), 1);
        QSignalSpy finished(&runner, &BatchRunner::finished);
        runner.start(items);
        ASSERT_TRUE(finished.wait(30000));
        ASSERT_EQ(runner.convertedCount(), items.size());
    };
    const auto outputs = [](const QList<BatchRunner::Item>& items) {
        QStringList list;
        for (const BatchRunner::Item& item : items) {
            list << QFileInfo(item.outputPath).fileName();
        }
        return list;
    };

    // Results of an earlier version carry no record: whatever their date, both are made again.
    tree.file(QStringLiteral("out/x.djvu"), fake::kDjvuBytes);
    setModified(first, QDateTime::currentDateTime().addDays(1));
    BatchPlan plan = planBatch(files, Shard{}, true);
    ASSERT_EQ(plan.toConvert.size(), 2);
    EXPECT_TRUE(plan.toConvert[0].note.contains(QStringLiteral("nothing proves")));
    convert(plan.toConvert);
    plan = planBatch(files, Shard{}, true);
    EXPECT_EQ(outputs(plan.upToDate), (QStringList{"x.djvu", "x (2).djvu"}));

    // a/x.pdf is gone: b/x.pdf now plans "x.djvu", which holds a's result; it finds its own
    // under the next name, and a's result stays.
    tree.remove(QStringLiteral("in/a/x.pdf"));
    files.removeFirst();
    plan = planBatch(files, Shard{}, true);
    EXPECT_EQ(outputs(plan.upToDate), QStringList{"x (2).djvu"});
    EXPECT_TRUE(plan.toConvert.isEmpty());

    // A source put back with an older date (cp -p) is made again, whatever the result's date;
    // so is one converted with other options; a damaged result too.
    setModified(b, QDateTime::currentDateTime().addYears(-2));
    plan = planBatch(files, Shard{}, true);
    ASSERT_EQ(outputs(plan.toConvert), QStringList{"x (2).djvu"});
    EXPECT_TRUE(plan.toConvert[0].note.contains(QStringLiteral("source has changed")));
    convert(plan.toConvert);
    EXPECT_EQ(planBatch(files, Shard{}, true).upToDate.size(), 1);
    plan = planBatch(files, Shard{}, true, {QStringLiteral("--lossy")});
    ASSERT_EQ(plan.toConvert.size(), 1);
    EXPECT_TRUE(plan.toConvert[0].note.contains(QStringLiteral("other converter options")));
    EXPECT_EQ(planBatch(files, Shard{}, false).toConvert.size(), 1);

    // A result with a good header and a garbage body, same size and time as recorded: its
    // record matches, yet it is made again.
    ASSERT_EQ(planBatch(files, Shard{}, true).upToDate.size(), 1);
    const QDateTime madeAt = QFileInfo(second).lastModified();
    {
        QFile result(second);
        ASSERT_TRUE(result.open(QIODevice::ReadWrite));
        const qint64 size = result.size();
        ASSERT_TRUE(result.seek(16));
        result.write(QByteArray(size - 16, 'z'));
    }
    setModified(second, madeAt);
    plan = planBatch(files, Shard{}, true);
    ASSERT_EQ(plan.toConvert.size(), 1);
    EXPECT_TRUE(plan.toConvert[0].note.contains(QStringLiteral("damaged")));
}
