// SPDX-License-Identifier: GPL-3.0-or-later
// The reason a failed conversion gives: the line of the converter's error output that names
// the error, wherever in a long output it comes.

#include "core/converter/ConverterProcess.h"
#include "core/job/ConversionJob.h"

#include "support/FakeConverter.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// pdf2djvu's progress for a document of `pages` pages, one line per page, then `last`.
QString progressThen(int pages, const QString& last) {
    return QStringLiteral(
               "echo 'p%1.pdf:' >&2\n"
               "i=1; while [ $i -le %1 ]; do echo \"- page #$i -> #$i\" >&2; "
               "i=$((i+1)); done\n")
               .arg(pages) +
           last;
}

}  // namespace

TEST(ErrorOutput, TheLineThatNamesTheErrorIsFoundAfterLongProgress) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString body;
        QString reason;
    };
    const QList<Case> cases = {
        {"disk full after 600 pages",
         progressThen(600, "echo 'Unable to save document: No space left on device' >&2; exit 1"),
         "Unable to save document: No space left on device"},
        {"error early, progress after it",
         "echo 'Unable to load document' >&2\n" + progressThen(100, "exit 1"),
         "Unable to load document"},
        {"only progress", progressThen(600, "exit 2"), "p600.pdf:"},
        {"a line without its newline at the very end",
         progressThen(300, "printf 'No space left on device' >&2; exit 1"),
         "No space left on device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString program = fake::writeConverter(dir.path(), "conv", c.body);
        ConverterProcess process;
        EXPECT_NE(fake::runToEnd(process, program, {}), 0);
        EXPECT_EQ(process.errorLine(), c.reason);
    }

    // As the file's reason.
    const QString source = QDir(dir.path()).filePath("p600.pdf");
    ASSERT_TRUE(fake::writeFile(source, "%PDF"));
    fake::OneFileJob file(source, QDir(dir.path()).filePath("p600.djvu"),
                          fake::writeConverter(dir.path(), "conv", cases[0].body));
    EXPECT_EQ(file.run().reason, "Unable to save document: No space left on device");
}
