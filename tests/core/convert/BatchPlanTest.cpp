// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/convert/BatchPlan.h"
#include "core/convert/ConverterProcess.h"

#include "support/FakeConverter.h"
#include "support/FileTree.h"
#include "support/QtPrinters.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// A batch whose sources share names across folders, so that most outputs are numbered.
QList<BatchFile> batchWithNameClashes(const FileTree& tree) {
    // Relative paths are "vol{i%5}/doc{i%12}.pdf". Because 5 and 12 share no factor, the 60
    // indices give 60 distinct sources, yet only 12 output names are requested, so five sources
    // want each name. For example, i = 13 gives vol3/doc1.pdf, which wants out/doc1.djvu.
    QList<BatchFile> files;
    for (int i = 0; i < 60; ++i) {
        const QString relative = QStringLiteral("vol%1/doc%2.pdf").arg(i % 5).arg(i % 12);
        files.append({tree.path(QStringLiteral("in/") + relative), relative,
                      tree.path(QStringLiteral("out/doc%1.djvu").arg(i % 12))});
    }
    return files;
}

// Maps each source to its planned output. A source listed twice in one plan fails the test,
// because the later entry would hide the earlier one.
QMap<QString, QString> outputsBySource(const QList<BatchRunner::Item>& items) {
    QMap<QString, QString> outputs;
    for (const BatchRunner::Item& item : items) {
        EXPECT_FALSE(outputs.contains(item.source)) << item.source.toStdString();
        outputs[item.source] = item.outputPath;
    }
    return outputs;
}

// Opens the file read-write, because setFileTime acts on an open file.
void setModified(const QString& path, const QDateTime& time) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

}  // namespace

TEST(BatchPlan, ShardsNameTheirFilesAsTheWholeBatchWould) {
    FileTree tree;
    const QList<BatchFile> files = batchWithNameClashes(tree);
    // A default Shard plans the whole batch, as the size check on the next lines confirms.
    const BatchPlan whole = planBatch(files, Shard{}, false);
    EXPECT_EQ(whole.batchSize, files.size());
    const QMap<QString, QString> expected = outputsBySource(whole.toConvert);
    ASSERT_EQ(expected.size(), files.size());
    // All 60 outputs are distinct, so numbering has settled every clash in the whole-batch plan.
    EXPECT_EQ(QSet<QString>(expected.begin(), expected.end()).size(), files.size())
        << "every source has an output of its own";

    for (int count : {2, 3, 4}) {
        QMap<QString, QString> together;
        for (int index = 1; index <= count; ++index) {
            const BatchPlan part = planBatch(files, Shard{index, count}, false);
            // Each part still reports the size of the whole batch, since names are decided across
            // the whole batch.
            EXPECT_EQ(part.batchSize, files.size());
            // A part holding every file would mean no split took place.
            EXPECT_LT(part.toConvert.size(), files.size()) << index << "/" << count;
            const QMap<QString, QString> outputs = outputsBySource(part.toConvert);
            for (auto it = outputs.begin(); it != outputs.end(); ++it) {
                EXPECT_FALSE(together.contains(it.key()))
                    << "in two parts: " << it.key().toStdString();
                together[it.key()] = it.value();
            }
        }
        // The union of the parts must equal the whole-batch plan: every source is present, none
        // appears twice, and each keeps the same output name.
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
    // The runner needs real sources on disk, so each planned source is written with "%PDF"
    // content.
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
            // Strips the " (n)" suffix to get the first name. For example, ".../doc3 (2).djvu"
            // becomes ".../doc3.djvu", and the name counts only if that first name is missing from
            // this shard.
            const qsizetype number = path.indexOf(QStringLiteral(" ("));
            return number > 0 && !planned.contains(path.left(number) + QStringLiteral(".djvu"));
        });
    ASSERT_TRUE(hasNumberedOnly) << "the shard should hold a numbered name without its first";

    BatchRunner runner(converter, 2);
    QSignalSpy finished(&runner, &BatchRunner::finished);
    runner.start(plan.toConvert);
    // The fake converter has no delay, so 30 seconds is only an upper bound.
    ASSERT_TRUE(finished.wait(30000));
    ASSERT_EQ(runner.convertedCount(), plan.toConvert.size());
    for (int i = 0; i < runner.total(); ++i) {
        // Results are indexed in the order of the list passed to start, so result i must carry the
        // name planned for item i.
        EXPECT_EQ(runner.result(i)->outputPath, plan.toConvert[i].outputPath);
    }
    // The folder must hold exactly one file per item, with no extra names and no leftover
    // temporary files.
    EXPECT_EQ(QDir(tree.path("out")).entryList(QDir::Files).size(), plan.toConvert.size());
}

TEST(BatchPlan, OnlyACompleteNewerResultIsUpToDate) {
    FileTree tree;
    // The source is dated an hour back, so a newer output still lies in the past.
    const QDateTime sourceTime = QDateTime::currentDateTime().addSecs(-3600);
    struct Case {
        const char* name;
        QByteArray output;     // empty: no output file
        int outputAgeSeconds;  // relative to the source; positive is newer
        bool upToDate;
    };
    const QList<Case> cases = {
        {"newer complete", fake::kDjvuBytes, 60, true},
        {"no output", QByteArray(), 0, false},
        {"older complete", fake::kDjvuBytes, -60, false},
        {"same time", fake::kDjvuBytes, 0, false},
        {"newer but cut short", fake::kDjvuBytes.left(12), 60, false},
        {"newer, good header, garbage body",
         fake::kDjvuBytes.left(16) + QByteArray(fake::kDjvuBytes.size() - 16, 'z'), 60, false},
        {"newer but not DjVu", "earlier notes", 60, false},
    };
    QList<BatchFile> files;
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        const QString source = tree.file(QStringLiteral("in/") + name + ".pdf", "%PDF");
        setModified(source, sourceTime);
        const QString output = tree.path(QStringLiteral("out/") + name + ".djvu");
        // An empty byte array stands for "no output", so no file is created for that case.
        if (!c.output.isEmpty()) {
            tree.file(QStringLiteral("out/") + name + ".djvu", c.output);
            setModified(output, sourceTime.addSecs(c.outputAgeSeconds));
        }
        // Only a complete DjVu file strictly newer than its source counts. An equal time, a file
        // cut to 12 bytes, a correct 16-byte header over a garbage body, and non-DjVu content are
        // all rejected.
        EXPECT_EQ(hasUpToDateResult(source, output), c.upToDate) << c.name;
        files.append({source, name + ".pdf", output});
    }

    // With the resume flag, the one up-to-date file moves to upToDate and all others are
    // converted. Without the flag, every file is converted.
    const BatchPlan resumed = planBatch(files, Shard{}, true);
    ASSERT_EQ(resumed.upToDate.size(), 1);
    EXPECT_TRUE(resumed.upToDate[0].source.endsWith("newer complete.pdf"));
    EXPECT_EQ(resumed.toConvert.size(), cases.size() - 1);
    EXPECT_EQ(planBatch(files, Shard{}, false).toConvert.size(), cases.size());
}
