// SPDX-License-Identifier: GPL-3.0-or-later
// The document reader is found at a fixed place relative to the executable: beside it in a
// build tree, in ../libexec/tessarine-studio once installed; a reader that cannot be started
// fails the check of a result with that reason and never lets the result count as sound.

#include "core/documents/PageCounter.h"
#include "core/documents/ReaderProgram.h"
#include "core/documents/ResultChecker.h"

#include "support/FakeConverter.h"
#include "support/FileTree.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

const QString kReader = QStringLiteral("tessarine-studio-reader");

struct ReaderLayout {
    const char* name;
    QStringList entries;  // relative to the tree; a trailing "/" makes a folder
    QString expected;     // relative to the tree, for the executable in "prefix/bin"
};

void makeEntries(FileTree& tree, const QStringList& entries) {
    for (const QString& entry : entries) {
        entry.endsWith(u'/') ? tree.folder(entry.chopped(1)) : tree.file(entry);
    }
}

}  // namespace

TEST(ReaderProgram, BesideTheExecutableElseInItsInstalledFolderElseNamedWhereItWasLookedFor) {
    const QString installed = QStringLiteral("prefix/libexec/tessarine-studio/") + kReader;
    const QList<ReaderLayout> layouts = {
        {"build tree", {"prefix/bin/" + kReader}, "prefix/bin/tessarine-studio-reader"},
        {"installed", {"prefix/bin/", installed}, installed},
        {"beside wins over installed",
         {"prefix/bin/" + kReader, installed},
         "prefix/bin/tessarine-studio-reader"},
        {"nowhere", {"prefix/bin/"}, "prefix/bin/tessarine-studio-reader"},
        {"a folder of that name beside is no reader",
         {"prefix/bin/" + kReader + "/", installed},
         installed},
        {"a folder of that name installed is no reader",
         {"prefix/bin/", installed + "/"},
         "prefix/bin/tessarine-studio-reader"},
        {"another program's libexec folder",
         {"prefix/bin/", "prefix/libexec/other/" + kReader},
         "prefix/bin/tessarine-studio-reader"},
    };
    for (const ReaderLayout& layout : layouts) {
        FileTree tree;
        makeEntries(tree, layout.entries);
        EXPECT_EQ(readerProgramFor(tree.path("prefix/bin")), tree.path(layout.expected))
            << layout.name;
    }
    // A link to the reader is taken as the reader.
    FileTree tree;
    tree.file("elsewhere/" + kReader);
    tree.folder("prefix/bin");
    tree.link("prefix/bin/" + kReader, "../../elsewhere/" + kReader);
    EXPECT_EQ(readerProgramFor(tree.path("prefix/bin")), tree.path("prefix/bin/" + kReader));
}

TEST(ReaderProgram, TheRunningProgramsReaderUnlessOneIsNamed) {
    const QString named = runningReaderProgram();  // the test program's (see TestMain)
    EXPECT_TRUE(QFileInfo(named).isExecutable()) << named.toStdString();
    useReaderProgram(QStringLiteral("/elsewhere/reader"));
    EXPECT_EQ(runningReaderProgram(), QStringLiteral("/elsewhere/reader"));
    useReaderProgram(QString());
    EXPECT_EQ(runningReaderProgram(), readerProgramFor(QCoreApplication::applicationDirPath()));
    useReaderProgram(named);
}

// A reader that is missing, no program, or a folder: the file is counted as unknown (the
// converter's verdict decides), and a result is never taken, with a reason that names the
// reader.
TEST(ReaderProgram, AReaderThatCannotBeStartedFailsTheCheckWithThatReason) {
    FileTree tree;
    tree.file("bin/not-a-program", "#!/bin/sh\necho 1\n");  // not executable
    tree.folder("bin/a-folder");
    const QString converter = fake::writeConverter(tree.folder("conv"), "conv", fake::kWriteDjvu);
    const QString source = tree.file("a.pdf", fake::minimalPdf());
    for (const char* name : {"missing", "not-a-program", "a-folder"}) {
        SCOPED_TRACE(name);
        const QString reader = tree.path(QStringLiteral("bin/") + name);
        PageCounter counter;
        counter.setCountingProgram(reader);
        QSignalSpy counted(&counter, &PageCounter::counted);
        counter.countAhead({source});
        ASSERT_TRUE(fake::waitUntil([&] { return !counted.isEmpty(); }));
        EXPECT_EQ(counter.knownPages(source), std::nullopt);

        const QString output = tree.file("out/a.djvu", "earlier result");
        fake::OneFileJob file(source, output, converter);
        file.checker().setCheckingProgram(reader);
        const ConversionResult result = file.run();
        EXPECT_FALSE(result.converted);
        EXPECT_EQ(result.failure, FailureKind::NoOutput);
        const QString expected = QStringLiteral(
                                     "the result could not be checked: the document reader %1 "
                                     "could not be started: ")
                                     .arg(QDir::toNativeSeparators(reader));
        EXPECT_TRUE(result.reason.startsWith(expected)) << result.reason.toStdString();
        EXPECT_EQ(fake::readAll(output), "earlier result");
        EXPECT_TRUE(fake::leftoverParts(tree.path("out")).isEmpty());
    }
}
