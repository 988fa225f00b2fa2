// SPDX-License-Identifier: GPL-3.0-or-later
// The option table and what is read through it: the ranges of the whole-number options,
// unknown options named alike in both modes, the spellings of help and version, --quiet,
// and the help's order (usage and options first).

#include "ParseArguments.h"
#include "cli/CommandLine.h"
#include "cli/CommandLineOptions.h"

#include "support/QtPrinters.h"

#include <QSet>

#include <gtest/gtest.h>

namespace {

using Action = ParsedCommandLine::Action;

// Wraps the options under test in an otherwise complete conversion (--beside-source and one file),
// so any error comes from those options.
ParsedCommandLine convert(const QStringList& options) {
    return parse(QStringList{"--convert", "--beside-source"} + options + QStringList{"a.pdf"});
}

}  // namespace

TEST(CommandLineOptions, WholeNumberOptionsTakeDigitsWithinTheirRange) {
    struct Case {
        QStringList options;
        // A pointer to member lets one table check jobs, threads and timeoutSeconds alike.
        int ConvertRequest::*field;
        std::optional<int> value;  // nothing: refused
        const char* error;         // the start of the refusal
    };
    // Only the start of each refusal is given here; the loop appends the given value in quotes and
    // a full stop.
    const char* jobs = "--jobs takes a number from 1 to 256, not ";
    const char* threads = "--threads takes a number from 0 to 256, not ";
    const char* timeout = "--timeout takes a number from 1 to 1000000, not ";
    // Each range is tried at both ends and one step past each end. The jobs cases add non-digit
    // forms: a suffix, a plus sign, a leading or trailing space, a decimal, a number too big for
    // int, and an empty value after "=".
    const QList<Case> cases = {
        {{"--jobs", "1"}, &ConvertRequest::jobs, 1, ""},
        {{"--jobs=256"}, &ConvertRequest::jobs, 256, ""},
        {{"--jobs", "0"}, &ConvertRequest::jobs, {}, jobs},
        {{"--jobs", "257"}, &ConvertRequest::jobs, {}, jobs},
        {{"--jobs", "3x"}, &ConvertRequest::jobs, {}, jobs},
        {{"--jobs", "+4"}, &ConvertRequest::jobs, {}, jobs},
        {{"--jobs", " 4"}, &ConvertRequest::jobs, {}, jobs},
        {{"--jobs", "4 "}, &ConvertRequest::jobs, {}, jobs},
        {{"--jobs", "1.5"}, &ConvertRequest::jobs, {}, jobs},
        {{"--jobs", "99999999999"}, &ConvertRequest::jobs, {}, jobs},
        {{"--jobs="}, &ConvertRequest::jobs, {}, jobs},
        {{"--threads", "0"}, &ConvertRequest::threads, 0, ""},
        {{"--threads", "256"}, &ConvertRequest::threads, 256, ""},
        {{"--threads", "-1"}, &ConvertRequest::threads, {}, threads},
        {{"--threads", "257"}, &ConvertRequest::threads, {}, threads},
        {{"--timeout", "1"}, &ConvertRequest::timeoutSeconds, 1, ""},
        {{"--timeout", "1000000"}, &ConvertRequest::timeoutSeconds, 1000000, ""},
        {{"--timeout", "0"}, &ConvertRequest::timeoutSeconds, {}, timeout},
        {{"--timeout", "1000001"}, &ConvertRequest::timeoutSeconds, {}, timeout},
    };
    for (const Case& c : cases) {
        const ParsedCommandLine parsed = convert(c.options);
        const std::string given = c.options.join(' ').toStdString();
        if (c.value) {
            // ASSERT stops at the first accepted case that fails to parse, and prints the parser's
            // error.
            ASSERT_EQ(parsed.action, Action::Convert)
                << given << ": " << parsed.error.toStdString();
            EXPECT_EQ(parsed.request.*c.field, *c.value) << given;
        } else {
            EXPECT_EQ(parsed.action, Action::Error) << given;
            // Recovers the raw value from either spelling. {"--jobs", "3x"} joins to "--jobs=3x"
            // and section 1 is "3x", so the expected error is: --jobs takes a number from 1 to
            // 256, not "3x". "--jobs=" yields the empty text, quoted as "".
            const QString value = c.options.join(u'=').section(u'=', 1);
            EXPECT_EQ(parsed.error, QLatin1String(c.error) + u'"' + value + QStringLiteral("\"."))
                << given;
        }
    }
}

TEST(CommandLineOptions, EachOptionIsNamedOnceAndHelpShowsAllButTheHiddenOnes) {
    // Every long and short name across the whole table goes into one set, so a name repeated
    // anywhere fails.
    QSet<QString> names;
    for (const OptionSpec& spec : commandLineOptions()) {
        for (const QString& name : spec.names) {
            EXPECT_FALSE(names.contains(name)) << name.toStdString();
            names.insert(name);
        }
    }
    // An option must appear in the help, followed by a space or comma, exactly when it has a
    // description; hidden options must not appear at all.
    const QString help = parse({"--help"}).helpText;
    for (const OptionSpec& spec : commandLineOptions()) {
        const QString shown = dashedName(spec.longName());
        if (spec.longName().size() > 1) {  // a one-letter name alone is no safe search
            EXPECT_EQ(help.contains(shown + u' ') || help.contains(shown + u','),
                      spec.description != nullptr)
                << shown.toStdString();
        }
    }
}

TEST(CommandLineOptions, HelpStartsWithTheUsageLineAndTheOptions) {
    // Every help spelling, --help-all included, must give the same layout.
    for (const char* spelling : {"--help", "-h", "-?", "--help-all"}) {
        const ParsedCommandLine parsed = parse({spelling});
        ASSERT_EQ(parsed.action, Action::Help) << spelling;
        const QStringList lines = parsed.helpText.split(u'\n');
        // At least three lines are needed before lines[2] can be read.
        ASSERT_GE(lines.size(), 3) << spelling;
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Usage: "))) << spelling;
        EXPECT_EQ(lines[2], QStringLiteral("Options:")) << spelling;
        // The prose description must come after the Arguments heading.
        EXPECT_GT(parsed.helpText.indexOf(QStringLiteral("Converts PDF documents")),
                  parsed.helpText.indexOf(QStringLiteral("Arguments:")))
            << spelling;
    }
}

TEST(CommandLineOptions, VersionIsCapitalVAndLowerVStillWorksWithANote) {
    // The bool says whether the note about -v is expected.
    const QList<std::pair<const char*, bool>> cases = {
        {"-V", false}, {"--version", false}, {"-v", true}};
    for (const auto& [spelling, noted] : cases) {
        const ParsedCommandLine parsed = parse({spelling});
        EXPECT_EQ(parsed.action, Action::Version) << spelling;
        EXPECT_EQ(parsed.note.contains(QStringLiteral("-v is now -V")), noted) << spelling;
        // Every version spelling switches to command-line mode.
        EXPECT_TRUE(wantsCommandLineMode({spelling})) << spelling;
    }
}

TEST(CommandLineOptions, QuietBelongsToTheConversion) {
    // Without -q or --quiet the conversion is not quiet.
    EXPECT_FALSE(convert({}).request.quiet);
    EXPECT_TRUE(convert({"-q"}).request.quiet);
    EXPECT_TRUE(convert({"--quiet"}).request.quiet);
    for (const char* spelling : {"-q", "--quiet"}) {
        // -q without --convert does not leave the window. The window parser refuses it and names
        // the long spelling even when -q was given.
        EXPECT_FALSE(wantsCommandLineMode({spelling, "a.pdf"})) << spelling;
        const WindowCommandLine window = parseWindowCommandLine({"tessarine-studio", spelling});
        EXPECT_EQ(window.error, QStringLiteral("--quiet is only used with --convert.")) << spelling;
    }
}

TEST(CommandLineOptions, UnknownOptionsAreNamedAsGivenAlikeInBothModes) {
    // %1 is filled with the argument exactly as given.
    const QString hint = QStringLiteral(
        "; for a file whose name starts with '-', write ./%1 or "
        "put -- before it.");
    // "-qx" and "-j4" are refused whole rather than read as short options run together. The hint
    // is expected for every case but --frobnicate and --frob=1, which end with a plain full stop.
    const QList<std::pair<QString, QString>> cases = {
        {"-x.pdf", "Unknown option -x.pdf" + hint.arg("-x.pdf")},
        {"-x", "Unknown option -x" + hint.arg("-x")},
        {"-qx", "Unknown option -qx" + hint.arg("-qx")},
        {"-j4", "Unknown option -j4" + hint.arg("-j4")},
        {"--frobnicate", "Unknown option --frobnicate."},
        {"--frob=1", "Unknown option --frob=1."},
        {"--x.pdf", "Unknown option --x.pdf" + hint.arg("--x.pdf")},
    };
    for (const auto& [argument, error] : cases) {
        const ParsedCommandLine converting = convert({argument});
        EXPECT_EQ(converting.action, Action::Error) << argument.toStdString();
        EXPECT_EQ(converting.error, error) << argument.toStdString();
        // In window mode a file comes first, so the argument is not the first one, and the error
        // must be word for word the same.
        const WindowCommandLine window =
            parseWindowCommandLine({"tessarine-studio", "a.pdf", argument});
        EXPECT_EQ(window.error, error) << argument.toStdString();
    }
    // Values of our options, and what follows "--", are no options.
    EXPECT_EQ(convert({"--report", "-x.json"}).action, Action::Convert);
    // A path after "--" keeps its place in the given order, ahead of a.pdf.
    EXPECT_EQ(convert({"--", "-x.pdf"}).request.paths, (QStringList{"-x.pdf", "a.pdf"}));
}
