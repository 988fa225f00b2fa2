// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/converter/ConverterProfile.h"
#include "core/converter/pdf2djvu/ConverterCommand.h"
#include "core/converter/pdf2djvu/ConverterOptions.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// What pdf2djvu 0.9.18 prints for --help (LC_ALL=C), in part.
const char kPdf2djvuHelp[] =
    "Usage: \n"
    "   pdf2djvu [-o <output-djvu-file>] [options] <pdf-file>\n"
    "   pdf2djvu  -i <index-djvu-file>   [options] <pdf-file>\n"
    "\n"
    "Options: \n"
    " -i, --indirect=FILE\n"
    " -o, --output=FILE\n"
    "     --page-title-template=TEMPLATE\n"
    " -d, --dpi=RESOLUTION\n"
    "     --guess-dpi\n"
    "     --bg-slices=N,...,N\n"
    "     --fg-colors=default\n"
    "     --fg-colors=web\n"
    "     --monochrome\n"
    "     --loss-level=N\n"
    "     --lossy\n"
    "     --hyperlinks=#RRGGBB\n"
    "     --no-hyperlinks\n"
    "     --no-text\n"
    "     --filter-text=COMMAND-LINE\n"
    " -p, --pages=...\n"
    " -v, --verbose\n"
    " -j, --jobs=N\n"
    " -q, --quiet\n"
    " -h, --help\n"
    "     --version\n";

// A converter with GNU-style help: descriptions after a gap, a value after a blank, an
// optional value, and another name for a reserved option.
const char kOtherHelp[] =
    "Usage: conv [OPTION]... FILE\n"
    "  -r, --resolution N     pixels per inch\n"
    "  -c, --colour[=MODE]    colour mode (default: full)\n"
    "  -x                     experimental; the description may say --dpi\n"
    "  -Q, --quiet            say nothing\n"
    "      --text-layer=WHAT  words or lines\n";

// One option argument, with the refusal kind and the exact reason text it must get.
struct Case {
    const char* option;
    OptionRefusal refusal;
    const char* reason;  // empty when accepted
};

// Besides kind and text, accepted() must agree with a None refusal; each failure names the option.
void check(const Case& c, const ConverterOptionList& known) {
    const OptionVerdict verdict = converterOptionRefusal(QString::fromUtf8(c.option), known);
    EXPECT_EQ(verdict.refusal, c.refusal) << c.option;
    EXPECT_EQ(verdict.reason, QString::fromUtf8(c.reason)) << c.option;
    EXPECT_EQ(verdict.accepted(), c.refusal == OptionRefusal::None) << c.option;
}

}  // namespace

// Prefixes the converter itself would expand, such as --out for --output, are refused as unknown;
// bundled short flags are judged by their first letter, so -qv is refused for -q; -d=600 and
// -dpi=600 are refused because -d would take the rest as its value; -lossy is refused with --lossy
// offered because -l is unknown.
TEST(ConverterOptions, OptionsAreCheckedAgainstPdf2djvusHelp) {
    // Option names and value names such as RESOLUTION come from the help text's own lines.
    const ConverterOptionList known =
        ConverterOptionList::fromHelp(QString::fromLatin1(kPdf2djvuHelp));
    // Value names in the reasons come from the help: --dpi=RESOLUTION gives --dpi=RESOLUTION, and
    // -dRESOLUTION for the short name; --fg-colors, listed with default and web, names the first.
    // A leading blank is not trimmed, and a value must sit in the same argument as its option.
    const Case cases[] = {
        // Accepted: with and without values, short with the value attached.
        {"--dpi=600", OptionRefusal::None, ""},
        {"-d600", OptionRefusal::None, ""},
        {"--lossy", OptionRefusal::None, ""},
        {"--loss-level=100", OptionRefusal::None, ""},
        {"--fg-colors=web", OptionRefusal::None, ""},
        {"--bg-slices=72,11,10,10", OptionRefusal::None, ""},
        {"--hyperlinks=#ff0000", OptionRefusal::None, ""},
        {"--page-title-template={spage} of {npage}", OptionRefusal::None, ""},
        {"--page-title-template=a=b", OptionRefusal::None, ""},
        // No option at all.
        {"", OptionRefusal::NotAnOption, "an empty converter option"},
        {"600", OptionRefusal::NotAnOption,
         "\"600\" is not an option (options start with \"-\"); give an option and its value "
         "as one argument, such as --dpi=600"},
        {" --dpi=600", OptionRefusal::NotAnOption,
         "\" --dpi=600\" is not an option (options start with \"-\"); give an option and its "
         "value as one argument, such as --dpi=600"},
        {"-", OptionRefusal::NotAnOption, "\"-\" is not an option"},
        {"--", OptionRefusal::NotAnOption, "\"--\" is not an option"},
        // Set by the program, in both spellings and with values.
        {"-o", OptionRefusal::SetByProgram,
         "-o is set by the program for every file (--output-dir or --beside-source chooses "
         "the place)"},
        {"--output=/tmp/x.djvu", OptionRefusal::SetByProgram,
         "--output is set by the program for every file (--output-dir or --beside-source "
         "chooses the place)"},
        {"-o/tmp/x.djvu", OptionRefusal::SetByProgram,
         "-o is set by the program for every file (--output-dir or --beside-source chooses "
         "the place)"},
        {"--indirect=index.djvu", OptionRefusal::SetByProgram,
         "--indirect is set by the program: every result is one bundled DjVu file"},
        {"-j4", OptionRefusal::SetByProgram,
         "-j is set by the program (--threads chooses the converter's threads)"},
        {"--jobs=4", OptionRefusal::SetByProgram,
         "--jobs is set by the program (--threads chooses the converter's threads)"},
        {"-q", OptionRefusal::SetByProgram,
         "-q is left to the program, which reads the converter's messages"},
        {"-qv", OptionRefusal::SetByProgram,
         "-q is left to the program, which reads the converter's messages"},
        {"--verbose", OptionRefusal::SetByProgram,
         "--verbose is left to the program, which reads the converter's messages"},
        {"-h", OptionRefusal::SetByProgram,
         "-h is left to the program: the converter would convert nothing"},
        {"--version", OptionRefusal::SetByProgram,
         "--version is left to the program: the converter would convert nothing"},
        // Not offered.
        {"--pages=1-3", OptionRefusal::NotOffered,
         "--pages is not offered: a result must hold every page"},
        {"-p1", OptionRefusal::NotOffered, "-p is not offered: a result must hold every page"},
        {"--filter-text=sed s/a/b/", OptionRefusal::NotOffered,
         "--filter-text is not offered: it runs a command line for every page"},
        // Unknown to the converter; abbreviations the converter would take are unknown too.
        {"--dpii=600", OptionRefusal::Unknown, "the converter does not know --dpii"},
        {"--dpii", OptionRefusal::Unknown, "the converter does not know --dpii"},
        {"--out=x.djvu", OptionRefusal::Unknown, "the converter does not know --out"},
        {"--los", OptionRefusal::Unknown, "the converter does not know --los"},
        {"-z", OptionRefusal::Unknown, "the converter does not know -z"},
        {"---dpi=600", OptionRefusal::Unknown, "the converter does not know ---dpi"},
        // Values missing, unexpected or read another way than meant.
        {"--dpi", OptionRefusal::MissingValue,
         "--dpi needs a value, in the same argument: --dpi=RESOLUTION"},
        {"--dpi=", OptionRefusal::MissingValue,
         "--dpi needs a value, in the same argument: --dpi=RESOLUTION"},
        {"-d", OptionRefusal::MissingValue, "-d needs a value, in the same argument: -dRESOLUTION"},
        {"--fg-colors", OptionRefusal::MissingValue,
         "--fg-colors needs a value, in the same argument: --fg-colors=default"},
        {"--lossy=1", OptionRefusal::UnexpectedValue,
         "--lossy takes no value; give every option as an argument of its own"},
        {"-d=600", OptionRefusal::Ambiguous,
         "-d=600 would give -d the value \"=600\"; write -d600"},
        {"-dpi=600", OptionRefusal::Ambiguous,
         "-dpi=600 would be read as -d with the value \"pi=600\"; write --dpi=600"},
        {"-lossy", OptionRefusal::Ambiguous, "the converter does not know -l; write --lossy"},
    };
    for (const Case& c : cases) {
        check(c, known);
    }
}

TEST(ConverterOptions, OtherHelpFormatsAndNoHelp) {
    // GNU-style lines: a description follows a gap, a value name after a blank makes both -r and
    // --resolution take a value, and [=MODE] makes the value optional for both -c and --colour.
    const ConverterOptionList known =
        ConverterOptionList::fromHelp(QString::fromLatin1(kOtherHelp));
    // Only names that open a help line count, so --dpi named in -x's description is unknown; -xy
    // reads as -x with the value y, which -x refuses; -Q shares its line with --quiet and is
    // refused under that reserved name.
    const Case cases[] = {
        // "-r, --resolution N": a value after a blank, for both names.
        {"--resolution=300", OptionRefusal::None, ""},
        {"-r300", OptionRefusal::None, ""},
        {"--resolution", OptionRefusal::MissingValue,
         "--resolution needs a value, in the same argument: --resolution=N"},
        // "[=MODE]": the value may be left out.
        {"--colour", OptionRefusal::None, ""},
        {"--colour=grey", OptionRefusal::None, ""},
        {"-c", OptionRefusal::None, ""},
        {"-x", OptionRefusal::None, ""},
        {"-xy", OptionRefusal::UnexpectedValue,
         "-x takes no value; give every option as an argument of its own"},
        {"--text-layer=words", OptionRefusal::None, ""},
        // Named in a description only, or in the usage line.
        {"--dpi=300", OptionRefusal::Unknown, "the converter does not know --dpi"},
        {"--say", OptionRefusal::Unknown, "the converter does not know --say"},
        // Another name of a reserved option.
        {"-Q", OptionRefusal::SetByProgram,
         "-Q is --quiet under another name; --quiet is left to the program, which reads the "
         "converter's messages"},
    };
    for (const Case& c : cases) {
        check(c, known);
    }

    // A converter that printed no option list (or did not answer): nothing can be checked,
    // but the reserved names are still refused for their own reason.
    const ConverterOptionList none = ConverterOptionList::fromHelp(QStringLiteral("Usage: x\n"));
    EXPECT_TRUE(none.isEmpty());
    check({"--lossy", OptionRefusal::NoHelp,
           "the converter's --help lists no options, so --lossy cannot be checked"},
          none);
    check({"--output=x", OptionRefusal::SetByProgram,
           "--output is set by the program for every file (--output-dir or --beside-source "
           "chooses the place)"},
          none);
}

TEST(ConverterOptions, StandAsTheyAreBetweenThreadsAndOutput) {
    const QStringList options = {"--dpi=72", "--page-title-template=p. {spage}", "--lossy"};
    // Threads come first as -j and a separate 2, then the user's options in their order and
    // unchanged, then -o, the output, -- and the input.
    EXPECT_EQ(converterArguments("/o/a.djvu", "-h.pdf", 2, options),
              QStringList({"-j", "2", "--dpi=72", "--page-title-template=p. {spage}", "--lossy",
                           "-o", "/o/a.djvu", "--", "-h.pdf"}));
    // Threads 0 leaves -j out, so the arguments begin with the user's options.
    const ConverterCall call{"/out/a.djvu", "/in/a.pdf", 0, options, false};
    // The display quotes each path and the option holding blanks but not --dpi=72 or --lossy, and
    // it leaves out the -- that the real arguments carry.
    EXPECT_EQ(pdf2djvuProfile().commandLineText("/usr/bin/pdf2djvu", call),
              "\"/usr/bin/pdf2djvu\" --dpi=72 \"--page-title-template=p. {spage}\" --lossy -o "
              "\"/out/a.djvu\" \"/in/a.pdf\"");
    EXPECT_EQ(pdf2djvuProfile().arguments(call).mid(0, 4),
              QStringList({"--dpi=72", "--page-title-template=p. {spage}", "--lossy", "-o"}));
}
