// SPDX-License-Identifier: GPL-3.0-or-later
#include "manpage/ManPage.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// What QCommandLineParser prints, with a wrapped option text, a paragraph that starts
// with a dot, and examples: text, then a command continued on a second line.
const char kHelp[] =
    "Usage: ./build/prog [options] PATH...\n"
    "Does things.\n"
    "Without --go it waits.\n"
    "\n"
    ".pdf files are read as they are, C:\\path too.\n"
    "\n"
    "Exit status: 0 when done, 2 for a usage error.\n"
    "\n"
    "Examples:\n"
    "Two files at once,\n"
    "with --go:\n"
    "  my-prog --go=-x a.pdf \\\n"
    "      .b.pdf\n"
    "\n"
    "Options:\n"
    "  -h, --help             Displays help on commandline options.\n"
    "  --help-all             Displays help including Qt specific options.\n"
    "  --jobs <n>             Run <n> converters at once (default: the number of\n"
    "                         processor cores).\n"
    "\n"
    "Arguments:\n"
    "  PATH                   PDF files, and folders to scan.\n";

manpage::Source source() {
    manpage::Source s;
    s.name = "prog";
    s.summary = "Convert things in batches";
    s.version = "7.00";
    s.helpText = QString::fromLatin1(kHelp);
    s.seeAlso = {"pdf2djvu(1)"};
    return s;
}

}  // namespace

TEST(ManPage, SectionsComeFromTheHelpText) {
    const QString page = manpage::format(source());
    const QString expected =
        ".TH PROG 1 \"\" \"Tessarine Studio 7.00\" \"User Commands\"\n"
        ".SH NAME\n"
        "prog \\- convert things in batches\n"
        ".SH SYNOPSIS\n"
        ".B prog\n"
        "[options] PATH...\n"
        ".SH DESCRIPTION\n"
        "Does things. Without \\-\\-go it waits.\n"
        ".PP\n"
        "\\&.pdf files are read as they are, C:\\epath too.\n"
        ".SH OPTIONS\n"
        ".TP\n"
        "\\fB\\-h\\fR, \\fB\\-\\-help\\fR\n"
        "Displays help on commandline options.\n"
        ".TP\n"
        "\\fB\\-\\-help\\-all\\fR\n"
        "Displays help including Qt specific options.\n"
        ".TP\n"
        "\\fB\\-\\-jobs\\fR \\fI<n>\\fR\n"
        "Run <n> converters at once (default: the number of processor cores).\n"
        ".SH ARGUMENTS\n"
        ".TP\n"
        "\\fIPATH\\fR\n"
        "PDF files, and folders to scan.\n"
        ".SH \"EXIT STATUS\"\n"
        "0 when done, 2 for a usage error.\n"
        ".SH EXAMPLES\n"
        "Two files at once, with \\-\\-go:\n"
        ".PP\n"
        ".RS 4\n"
        ".nf\n"
        "my\\-prog \\-\\-go=\\-x a.pdf \\e\n"
        "    .b.pdf\n"
        ".fi\n"
        ".RE\n"
        ".SH \"SEE ALSO\"\n"
        "\\fBpdf2djvu\\fR(1)\n";
    EXPECT_EQ(page, expected);
}

TEST(ManPage, EscapesWhatRoffWouldReadAsMarkup) {
    const QList<std::pair<QString, QString>> cases = {
        {"plain text", "plain text"},
        {"--convert and -v", "\\-\\-convert and \\-v"},
        {"--a=--b", "\\-\\-a=\\-\\-b"},
        {"sub-folders stay", "sub-folders stay"},
        {"(-x) \"-y\"", "(\\-x) \"\\-y\""},
        {".starts with a dot", "\\&.starts with a dot"},
        {"'starts with a quote", "\\&'starts with a quote"},
        {"a \\ backslash", "a \\e backslash"},
        {"", ""},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(manpage::escape(text), escaped) << text.toStdString();
    }
}
