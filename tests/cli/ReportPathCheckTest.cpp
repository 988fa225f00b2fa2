// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ReportPathCheck.h"

#include "cli/ResultLog.h"
#include "support/FileTree.h"
#include "support/QtPrinters.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace {

bool hardLink(const QString& target, const QString& link) {
    return ::link(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

}  // namespace

// Every way a report path can lead to a source or an output of the run: by its name, through
// a symbolic link (also one that leads nowhere yet), through a hard link, through a link to
// the output folder, and in the output folder under a name that a result may still take.
TEST(ReportPathCheck, RefusesSourcesOutputsAndNamesTheRunMayClaimHoweverTheyAreReached) {
    FileTree tree;
    const QString a = tree.file("g/a.pdf", "%PDF");
    const QString b = tree.file("g/b.pdf", "%PDF");
    const QString gone = tree.path("g/gone.pdf");  // named on the command line, missing
    tree.folder("out");
    tree.file("out/b.djvu", "AT&TFORM");  // an earlier result, up to date
    tree.folder("elsewhere");
    tree.link("source-link", "g/a.pdf");
    tree.link("dangling-link", "out/a.djvu");
    tree.link("out-link", "out");
    tree.link("link-to-link", "dangling-link");
    ASSERT_TRUE(hardLink(a, tree.path("elsewhere/source-hard")));
    ASSERT_TRUE(hardLink(tree.path("out/b.djvu"), tree.path("elsewhere/output-hard")));

    const ReportPathCheck check(
        {a, b, gone},
        {tree.path("out/a.djvu"), tree.path("out/b.djvu"), tree.path("out/gone.djvu")},
        {tree.path("out/a.djvu"), tree.path("out/b.djvu"), tree.path("out/gone.djvu")});

    const QString source = "is a source of the run";
    const QString output = "is an output of the run";
    const QString claimable = "lies in the output folder";
    const std::vector<std::pair<QString, QString>> cases = {
        {"g/a.pdf", source},
        {"g/./../g/b.pdf", source},
        {"g/gone.pdf", source},
        {"source-link", source},
        {"elsewhere/source-hard", source},
        {"out/b.djvu", output},
        {"elsewhere/output-hard", output},
        {"out/a.djvu", claimable},
        {"out/a (2).djvu", claimable},
        {"out/gone (17).djvu", claimable},
        {"out/.tessarine-12-host-abcd.part", claimable},
        {"dangling-link", claimable},
        {"link-to-link", claimable},
        {"out-link/a (3).djvu", claimable},
        // Names no result takes, and places outside the output folder, are free.
        {"out/report.jsonl", ""},
        {"out/a (x).djvu", ""},
        {"out/a ().djvu", ""},
        {"out/a.djvu.jsonl", ""},
        {"out/c.djvu", ""},
        {"g/report.jsonl", ""},
        {"elsewhere/a.djvu", ""},
        {"report.jsonl", ""},
    };
    for (const auto& [relative, problem] : cases) {
        const QString found = check.problemWith(tree.path(relative));
        if (problem.isEmpty()) {
            EXPECT_EQ(found, QString()) << relative.toStdString();
        } else {
            EXPECT_TRUE(found.startsWith(problem))
                << relative.toStdString() << ": " << found.toStdString();
        }
    }
}

// Only a regular file becomes the report, and the open never waits; what was opened is
// checked again, so a path replaced after the check is caught.
TEST(ReportPathCheck, OpensOnlyRegularFilesAndChecksWhatWasOpened) {
    FileTree tree;
    const QString source = tree.file("g/a.pdf", "%PDF");
    tree.folder("out");
    const QString fifo = tree.path("fifo.jsonl");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const ReportPathCheck check({source}, {tree.path("out/a.djvu")}, {tree.path("out/a.djvu")});

    const std::vector<std::pair<QString, QString>> cases = {
        {fifo, "not a regular file"},  // nobody reads it: the open would wait for ever
        {"/dev/full", "not a regular file"},
        {"/dev/null", "not a regular file"},
        {tree.path("out"), "Is a directory"},
        {tree.path("no such folder/r.jsonl"), "No such file or directory"},
        {source, "is a source of the run"},
        {tree.path("r.jsonl"), ""},
    };
    for (const auto& [path, problem] : cases) {
        ResultLog log;
        const QString found = openCheckedReport(log, path, check);
        EXPECT_EQ(found.contains(problem), true)
            << path.toStdString() << ": " << found.toStdString();
        EXPECT_EQ(log.isOpen(), problem.isEmpty()) << path.toStdString();
    }

    // A reader on the FIFO makes the open succeed; it is refused all the same.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ResultLog withReader;
    EXPECT_TRUE(openCheckedReport(withReader, fifo, check).contains("not a regular file"));
    ::close(reader);

    // The path now leads to another file than the one opened.
    const QString report = tree.file("later.jsonl", "");
    const int fd = ::open(QFile::encodeName(report).constData(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(QFile::remove(report));
    ASSERT_TRUE(QFile::link(source, report));
    EXPECT_EQ(check.problemWithOpened(report, fd), "was replaced while it was opened");
    ::close(fd);
}
