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

// The Source every test starts from: kHelp as the help text, a summary whose first letter the NAME
// line lowercases, and one see-also reference that the page shows as a bold name followed by its
// section.
manpage::Source source() {
    manpage::Source s;
    s.name = "prog";
    s.summary = "Convert things in batches";
    s.version = "7.0";
    s.date = "2026-12-13";
    s.helpText = QString::fromLatin1(kHelp);
    s.seeAlso = {"pdf2djvu(1)"};
    return s;
}

}  // namespace

// The same help with the options first and the text after the lists, as the program
// prints it: the same page.
TEST(ManPage, TextAfterTheOptionsIsTheDescription) {
    const QString help = QString::fromLatin1(kHelp);
    // The options block runs from "Options:" to the end of the help, and the arguments list is
    // part of it.
    const qsizetype options = help.indexOf(QStringLiteral("Options:\n"));
    const qsizetype text = help.indexOf(u'\n') + 1;  // after the usage line
    manpage::Source optionsFirst = source();
    // Rebuilt as the usage line, a blank line, the options and arguments to the end, a blank line,
    // then the description, exit status and examples that stood between the usage line and the
    // options; format must give the same page for both orders.
    optionsFirst.helpText =
        help.left(text) + u'\n' + help.mid(options) + u'\n' + help.mid(text, options - text);
    EXPECT_EQ(manpage::format(optionsFirst), manpage::format(source()));
}

TEST(ManPage, SectionsComeFromTheHelpText) {
    const QString page = manpage::format(source());
    // The header upper-cases the name. The two description lines join into one paragraph, and a
    // blank line becomes .PP. The wrapped option text joins into one line, with options in bold
    // and their value placeholders in italic. Section names of two words are quoted. In the
    // example, a leading dot or backslash is escaped, and the continuation line keeps its
    // indentation relative to the command: 6 spaces against the command's 2 give 4.
    const QString expected =
        ".TH PROG 1 \"2026-12-13\" \"Tessarine Studio 7.0\" \"User Commands\"\n"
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
    // In running text a hyphen is escaped when it starts a word, also after "(", a quote or "=",
    // but not inside a word. The expected pages show that commands in examples have every hyphen
    // escaped. A leading dot or apostrophe gets \&, a backslash becomes \e, and an empty string
    // stays empty.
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
        // Streaming the input names the failing case in the test output.
        EXPECT_EQ(manpage::escape(text), escaped) << text.toStdString();
    }
}

// Two forms of the command, and the sections the help text has no place for, between EXIT
// STATUS and SEE ALSO: running text, tagged paragraphs and examples kept line by line.
TEST(ManPage, SynopsesAndAddedSections) {
    manpage::Source s = source();
    // Each form gets its own ".B prog" line, and .br separates the forms.
    s.synopses = {"[PATH...]", "--go (--to DIR | --here) PATH..."};
    // Tagged paragraphs become .TP with a bold tag. An Example is wrapped in .RS 4 and .nf, with
    // its lines kept as given and its backslash escaped. A Text paragraph after another paragraph
    // is preceded by .PP.
    s.sections = {
        {"FILES",
         {{manpage::Paragraph::Kind::Tagged, "~/.config/prog.ini", "The settings."},
          {manpage::Paragraph::Kind::Tagged, "share/prog", "Its own files."}}},
        {"REPORTING BUGS",
         {{manpage::Paragraph::Kind::Text, QString(), "At https://example.org/bugs/."},
          {manpage::Paragraph::Kind::Example, QString(), "prog --go \\\n    -x a.pdf"},
          {manpage::Paragraph::Kind::Text, QString(), "Thanks."}}},
    };
    const QString page = manpage::format(s);
    EXPECT_TRUE(
        page.contains(".SH SYNOPSIS\n"
                      ".B prog\n"
                      "[PATH...]\n"
                      ".br\n"
                      ".B prog\n"
                      "\\-\\-go (\\-\\-to DIR | \\-\\-here) PATH...\n"
                      ".SH DESCRIPTION\n"))
        << page.toStdString();
    // The added sections sit between EXIT STATUS and SEE ALSO, in their given order, except that
    // the help text's EXAMPLES is slotted in just before REPORTING BUGS.
    EXPECT_TRUE(
        page.contains("0 when done, 2 for a usage error.\n"
                      ".SH FILES\n"
                      ".TP\n"
                      "\\fB~/.config/prog.ini\\fR\n"
                      "The settings.\n"
                      ".TP\n"
                      "\\fBshare/prog\\fR\n"
                      "Its own files.\n"
                      // The help text's examples, in the usual place before REPORTING BUGS.
                      ".SH EXAMPLES\n"
                      "Two files at once, with \\-\\-go:\n"
                      ".PP\n"
                      ".RS 4\n"
                      ".nf\n"
                      "my\\-prog \\-\\-go=\\-x a.pdf \\e\n"
                      "    .b.pdf\n"
                      ".fi\n"
                      ".RE\n"
                      ".SH \"REPORTING BUGS\"\n"
                      "At https://example.org/bugs/.\n"
                      ".PP\n"
                      ".RS 4\n"
                      ".nf\n"
                      "prog \\-\\-go \\e\n"
                      "    \\-x a.pdf\n"
                      ".fi\n"
                      ".RE\n"
                      ".PP\n"
                      "Thanks.\n"
                      ".SH \"SEE ALSO\"\n"))
        << page.toStdString();
}

TEST(ManPage, DateOfTheNewestChangelogEntry) {
    // The date comes from the trailer line that starts with " -- " and is converted to UTC, so
    // 01:30 at +0200 falls on the previous day. A changelog without a trailer line, or one whose
    // trailer holds no parsable date, gives an empty string.
    const QList<std::pair<QString, QString>> cases = {
        {"prog (7.0) stable; urgency=medium\n\n  * First.\n\n"
         " -- A Person <a@example.org>  Sun, 13 Dec 2026 12:00:00 +0000\n",
         "2026-12-13"},
        // The newest entry comes first; its date counts, in UTC.
        {"prog (7.1) stable; urgency=low\n\n  * Second.\n\n"
         " -- A Person <a@example.org>  Fri, 01 Jan 2027 01:30:00 +0200\n\n"
         "prog (7.0) stable; urgency=medium\n\n  * First.\n\n"
         " -- A Person <a@example.org>  Sun, 13 Dec 2026 12:00:00 +0000\n",
         "2026-12-31"},
        {"prog (7.0) stable; urgency=medium\n\n  * No trailer line.\n", ""},
        {" -- A Person <a@example.org>  not a date\n", ""},
    };
    for (const auto& [changelog, date] : cases) {
        // The changelog text is streamed with a failure so that the failing case can be seen.
        EXPECT_EQ(manpage::changelogDate(changelog), date) << changelog.toStdString();
    }
}
