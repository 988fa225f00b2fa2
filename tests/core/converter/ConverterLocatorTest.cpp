// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/converter/ConverterLocator.h"
#include "core/converter/ConverterProcess.h"
#include "core/converter/pdf2djvu/ConverterCommand.h"
#include "core/converter/pdf2djvu/FailureReasons.h"

#include "support/FakeConverter.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ConverterLocator, PrefersTheShippedCopyThenThePath) {
    QTemporaryDir program;
    QTemporaryDir pathFolder;
    ASSERT_TRUE(program.isValid() && pathFolder.isValid());
    const QString onPath = fake::writeConverter(pathFolder.path(), "pdf2djvu", "exit 0");
    // PATH holds only pathFolder, so no converter installed elsewhere on the machine is found.
    ScopedEnv path("PATH", QFile::encodeName(pathFolder.path()));

    // The shipped copy lives in a pdf2djvu folder beside the program; a trailing slash on the
    // program folder is not doubled.
    EXPECT_EQ(bundledConverterPath(program.path()), program.path() + "/pdf2djvu/pdf2djvu");
    EXPECT_EQ(bundledConverterPath(program.path() + "/"), program.path() + "/pdf2djvu/pdf2djvu");
    // With no shipped copy yet, the copy on PATH is found; once a shipped copy exists, it wins.
    EXPECT_EQ(findConverter(program.path()), onPath);

    ASSERT_TRUE(QDir(program.path()).mkdir("pdf2djvu"));
    const QString shipped =
        fake::writeConverter(program.path() + "/pdf2djvu", "pdf2djvu", "exit 0");
    EXPECT_EQ(findConverter(program.path()), shipped);
}

TEST(ConverterLocator, NothingFoundGivesEmptyPathAndAnInstallHint) {
    QTemporaryDir program;
    QTemporaryDir emptyFolder;
    ScopedEnv path("PATH", QFile::encodeName(emptyFolder.path()));
    // An empty PATH folder and no shipped copy give an empty path, and the hint names the shipped
    // place, PATH and an install command.
    EXPECT_TRUE(findConverter(program.path()).isEmpty());

    const QString text = converterNotFoundText(program.path());
    EXPECT_TRUE(text.contains(program.path() + "/pdf2djvu/pdf2djvu"));
    EXPECT_TRUE(text.contains("PATH"));
    EXPECT_TRUE(text.contains("sudo apt-get install pdf2djvu"));
}

TEST(ConverterCommand, DisplayTextQuotesEachPathAndArgumentsEndOptions) {
    // Each path is shown whole in double quotes, dots and all, with -o between the program and the
    // output.
    EXPECT_EQ(commandLineText("C:\\Apps\\Conv\\pdf2djvu\\pdf2djvu.exe",
                              "D:\\Out\\Annual.Report.djvu", "C:\\Docs\\Annual.Report.pdf"),
              "\"C:\\Apps\\Conv\\pdf2djvu\\pdf2djvu.exe\" -o \"D:\\Out\\Annual.Report.djvu\" "
              "\"C:\\Docs\\Annual.Report.pdf\"");
    // -- ends the options, so an input named -h.pdf is not read as a flag; the output needs no
    // guard because it is the value of -o.
    EXPECT_EQ(converterArguments("/o/-x.djvu", "-h.pdf"),
              QStringList({"-o", "/o/-x.djvu", "--", "-h.pdf"}));
}

TEST(ConverterErrorOutput, ReasonSkipsProgressAndWarnings) {
    // Progress lines (a.pdf:, - page ...), warnings and size figures are passed over and the first
    // other line wins; when nothing else is left the first line is kept, and the
    // uncaught-exception pair becomes a full-temporary-folder reason carrying the text after
    // what():.
    const std::vector<std::pair<QStringList, QString>> cases = {
        {{}, ""},
        {{"Unable to load document"}, "Unable to load document"},
        {{"Input/output error: Couldn't open file 'x.pdf'.", "Unable to load document"},
         "Input/output error: Couldn't open file 'x.pdf'."},
        {{"a.pdf:", "- page #1 -> #1", "ByteStream.open_fail x", "External command failed"},
         "ByteStream.open_fail x"},
        {{"PDF syntax warning: May not be a PDF file", "PDF syntax error: no trailer"},
         "PDF syntax error: no trailer"},
        {{"a.pdf:", "- page #1 -> #1", "0.011 bits/pixel; 0.485:1"}, "a.pdf:"},
        // What pdf2djvu says when its temporary folder is full.
        {{"a.pdf:", "- page #1 -> #1",
          "terminate called after throwing an instance of 'std::__ios_failure'",
          "what():  basic_ios::clear: iostream error"},
         "the temporary folder is full (the converter could not write its temporary files: "
         "basic_ios::clear: iostream error)"},
    };
    for (const auto& [lines, expected] : cases) {
        EXPECT_EQ(reasonFromErrorOutput(lines), expected) << lines.join(" | ").toStdString();
    }
}
