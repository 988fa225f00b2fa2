// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/converter/ConverterLocator.h"
#include "core/converter/ConverterProcess.h"
#include "core/job/ConversionJob.h"
#include "core/paths/OutputPath.h"

#include "support/DjvuDump.h"
#include "support/FakeConverter.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Conversions with the installed pdf2djvu, under a C locale as a bare session would have.
class RealConverterTest : public testing::Test {
protected:
    // The search starts from an empty program folder, so only an installed pdf2djvu can be found.
    // Without one, every test of this fixture is skipped.
    void SetUp() override {
        converter = findConverter(programFolder.path());
        if (converter.isEmpty()) {
            GTEST_SKIP() << "pdf2djvu is not installed";
        }
        ASSERT_TRUE(dir.isValid());
    }

    // Runs one file through fake::OneFileJob with the converter found in SetUp and returns its
    // result.
    ConversionResult convert(const QString& source, const QString& output) {
        fake::OneFileJob file(source, output, converter);
        return file.run();
    }

    QTemporaryDir programFolder;  // holds no converter of its own
    QTemporaryDir dir;
    QString converter;
    // These keep LC_ALL and LANG set to C while each test of the fixture runs.
    ScopedEnv all{"LC_ALL", "C"};
    ScopedEnv lang{"LANG", "C"};
};

// The names hold shell quotes, a "$", a line break, a leading dash that the converter could read
// as -h or -o, and Cyrillic letters in both folder and file name. Each must convert to the path
// outputPathInFolder gives, start with the DjVu signature and leave no part files in the output
// folder.
TEST_F(RealConverterTest, ConvertsAwkwardNames) {
    const QList<std::pair<QString, QString>> cases = {
        {"in", "with space \"double\" 'single' $x.pdf"},
        {"in", "line\nbreak.pdf"},
        {"in", "-h.pdf"},
        {"in", "-o.pdf"},
        {"папка", "файл.pdf"},
    };
    const QString outFolder = QDir(dir.path()).filePath("вывод");
    ASSERT_TRUE(QDir().mkpath(outFolder));
    for (const auto& [folder, name] : cases) {
        SCOPED_TRACE(name.toStdString());
        const QString inFolder = QDir(dir.path()).filePath(folder);
        ASSERT_TRUE(QDir().mkpath(inFolder));
        const QString source = QDir(inFolder).filePath(name);
        ASSERT_TRUE(fake::writeFile(source, fake::minimalPdf()));
        const QString output = outputPathInFolder(outFolder, source);

        const ConversionResult result = convert(source, output);
        ASSERT_TRUE(result.converted) << result.reason.toStdString();
        EXPECT_EQ(result.outputPath, output);
        EXPECT_TRUE(fake::readAll(output).startsWith("AT&TFORM"));
        EXPECT_TRUE(fake::leftoverParts(outFolder).isEmpty());

        // The page count is checked only where djvudump is on the search path.
        if (!QStandardPaths::findExecutable("djvudump").isEmpty()) {
            EXPECT_EQ(djvu::pageCount(output), 1);
        }
    }
}

// The source is given relative to the current folder, so its name "-h.pdf" reaches the converter
// exactly as it stands. The current folder is restored right after the conversion, before the
// checks that follow.
TEST_F(RealConverterTest, RelativeSourceThatLooksLikeAnOptionIsReadAsAFile) {
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    ASSERT_TRUE(fake::writeFile("-h.pdf", fake::minimalPdf()));
    const QString output = outputPathBesideSource("-h.pdf");
    ASSERT_EQ(output, "-h.djvu");

    const ConversionResult result = convert("-h.pdf", output);
    QDir::setCurrent(previous);
    EXPECT_TRUE(result.converted) << result.reason.toStdString();
    EXPECT_TRUE(fake::readAll(QDir(dir.path()).filePath("-h.djvu")).startsWith("AT&TFORM"));
}

// A file that is not a PDF must fail on the converter's exit code, with a reason that is not empty
// and not a warning. It must also leave an earlier file at the output path byte for byte and leave
// no part files behind.
TEST_F(RealConverterTest, BrokenPdfFailsWithTheConvertersReason) {
    const QString source = QDir(dir.path()).filePath("broken.pdf");
    const QString output = QDir(dir.path()).filePath("broken.djvu");
    ASSERT_TRUE(fake::writeFile(source, "this is not a PDF document\n"));
    ASSERT_TRUE(fake::writeFile(output, "earlier result"));

    const ConversionResult result = convert(source, output);
    EXPECT_FALSE(result.converted);
    EXPECT_EQ(result.failure, FailureKind::ExitCode);
    EXPECT_FALSE(result.reason.isEmpty());
    EXPECT_FALSE(result.reason.contains("warning", Qt::CaseInsensitive))
        << result.reason.toStdString();
    EXPECT_EQ(fake::readAll(output), "earlier result");
    EXPECT_TRUE(fake::leftoverParts(dir.path()).isEmpty());
}
