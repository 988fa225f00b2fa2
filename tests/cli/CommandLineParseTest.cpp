// SPDX-License-Identifier: GPL-3.0-or-later
#include "ParseArguments.h"
#include "cli/CommandLine.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using Action = ParsedCommandLine::Action;

}  // namespace

// Only --convert, help or version before "--" leave the window, wherever they stand. A Qt option
// such as "-platform offscreen" and --quit-after-show stay in window mode.
TEST(CommandLineParse, OnlyConvertHelpAndVersionLeaveTheWindow) {
    const QList<std::pair<QStringList, bool>> cases = {
        {{}, false},
        {{"a.pdf"}, false},
        {{"-platform", "offscreen"}, false},
        {{"--quit-after-show"}, false},
        {{"--", "--convert"}, false},  // a file named "--convert"
        {{"--convert", "--beside-source", "a.pdf"}, true},
        {{"a.pdf", "--convert"}, true},
        {{"--help"}, true},
        {{"-h"}, true},
        {{"--version"}, true},
        {{"-v"}, true},
    };
    for (const auto& [arguments, console] : cases) {
        EXPECT_EQ(wantsCommandLineMode(arguments), console) << arguments.join(' ').toStdString();
    }
}

TEST(CommandLineParse, ReadsAConversionRequest) {
    // Nothing beyond the output folder is given, so the checks below pin the defaults. Among them,
    // timeout 0 is accepted as a default even though --timeout 0 is refused when typed.
    const ParsedCommandLine defaults = parse({"--convert", "--output-dir", "out", "a.pdf", "dir"});
    ASSERT_EQ(defaults.action, Action::Convert) << defaults.error.toStdString();
    EXPECT_EQ(defaults.request.paths, (QStringList{"a.pdf", "dir"}));
    EXPECT_EQ(defaults.request.outputFolder, QStringLiteral("out"));
    EXPECT_FALSE(defaults.request.besideSource);
    EXPECT_EQ(defaults.request.extension, QStringLiteral("pdf"));
    EXPECT_EQ(defaults.request.jobs, 4);
    EXPECT_EQ(defaults.request.programFolder, QStringLiteral("/opt/tessarine"));
    EXPECT_TRUE(defaults.request.shard.isWhole());
    EXPECT_FALSE(defaults.request.skipExisting);
    EXPECT_EQ(defaults.request.reportFile, QString());
    EXPECT_EQ(defaults.request.timeoutSeconds, 0);  // no limit

    // ".PDF" becomes "PDF": the dot is dropped and the case kept. After "--", a name with a dash
    // and a space is one path.
    const ParsedCommandLine given =
        parse({"--convert", "--beside-source", "--extension", ".PDF", "--jobs", "1",
               "--program-folder", "/tmp/p", "--", "-odd name.pdf"});
    ASSERT_EQ(given.action, Action::Convert) << given.error.toStdString();
    EXPECT_TRUE(given.request.besideSource);
    EXPECT_EQ(given.request.extension, QStringLiteral("PDF"));
    EXPECT_EQ(given.request.jobs, 1);
    EXPECT_EQ(given.request.programFolder, QStringLiteral("/tmp/p"));
    EXPECT_EQ(given.request.paths, QStringList{"-odd name.pdf"});

    // "3/8" is read as index 3 of 8. "-" after --report is taken as its value, not as an option.
    const ParsedCommandLine batch = parse({"--convert", "--beside-source", "--shard", "3/8",
                                           "--skip-existing", "--report", "-", "dir"});
    ASSERT_EQ(batch.action, Action::Convert) << batch.error.toStdString();
    EXPECT_EQ(batch.request.shard.index, 3);
    EXPECT_EQ(batch.request.shard.count, 8);
    EXPECT_TRUE(batch.request.skipExisting);
    EXPECT_EQ(batch.request.reportFile, QStringLiteral("-"));

    const ParsedCommandLine limited =
        parse({"--convert", "--beside-source", "--timeout", "90", "a"});
    ASSERT_EQ(limited.action, Action::Convert) << limited.error.toStdString();
    EXPECT_EQ(limited.request.timeoutSeconds, 90);
}

TEST(CommandLineParse, RefusesIncompleteOrContradictoryRequests) {
    // Cases cover neither or both of --output-dir and --beside-source, an empty folder, no files,
    // an extension of only a dot, and the ranges of jobs and timeout. They also cover an option
    // left without its value at the end of the line. Both 0/3 and 4/3 are refused with the value
    // quoted.
    const QList<std::pair<QStringList, const char*>> cases = {
        {{"--convert", "a.pdf"}, "either --output-dir"},
        {{"--convert", "--output-dir", "o", "--beside-source", "a.pdf"}, "either --output-dir"},
        {{"--convert", "--output-dir", "", "a.pdf"}, "needs a folder"},
        {{"--convert", "--beside-source"}, "No files"},
        {{"--convert", "--beside-source", "--extension", ".", "a"}, "--extension"},
        {{"--convert", "--beside-source", "--jobs", "0", "a"}, "--jobs"},
        {{"--convert", "--beside-source", "--jobs", "3x", "a"}, "--jobs"},
        {{"--convert", "--beside-source", "--jobs", "100000", "a"}, "--jobs"},
        {{"--convert", "--beside-source", "--timeout", "0", "a"}, "--timeout takes a number"},
        {{"--convert", "--beside-source", "--timeout", "-5", "a"}, "--timeout takes a number"},
        {{"--convert", "--beside-source", "--timeout", "1.5", "a"}, "--timeout takes a number"},
        {{"--convert", "--beside-source", "--timeout", "2000000", "a"}, "--timeout takes a number"},
        {{"--convert", "--beside-source", "--frobnicate", "a"}, "frobnicate"},
        {{"--beside-source", "a.pdf", "-v", "--output-dir"}, "output-dir"},
        {{"--convert", "--beside-source", "--shard", "0/3", "a"}, "\"0/3\""},
        {{"--convert", "--beside-source", "--shard", "4/3", "a"}, "\"4/3\""},
        {{"--convert", "--beside-source", "--shard", "x", "a"}, "--shard takes K/N"},
        {{"--convert", "--beside-source", "a", "--shard"}, "shard"},
        {{"--convert", "--beside-source", "--report", "", "a"}, "--report needs"},
        {{"--convert", "--beside-source", "a", "--report"}, "report"},
    };
    // Only a fragment of each error is pinned, so the wording around it may change.
    for (const auto& [arguments, text] : cases) {
        const ParsedCommandLine parsed = parse(arguments);
        EXPECT_EQ(parsed.action, Action::Error) << arguments.join(' ').toStdString();
        EXPECT_TRUE(parsed.error.contains(QLatin1String(text)))
            << arguments.join(' ').toStdString() << ": " << parsed.error.toStdString();
    }
}

TEST(CommandLineParse, ConverterOptionsAreKeptInOrderAsOneArgumentEach) {
    // Both spellings; a value that starts with "-" belongs to the option, not to the program.
    const ParsedCommandLine ordered =
        parse({"--convert", "--beside-source", "--converter-option=--dpi=600", "--converter-option",
               "--lossy", "a.pdf", "--converter-option", "--page-title-template={spage} of {npage}",
               "--converter-option=--dpii"});
    // Interleaved files and converter options must still parse as a conversion.
    ASSERT_EQ(ordered.action, Action::Convert) << ordered.error.toStdString();
    // "--dpii" needs the converter's help to be refused: that comes before the first file.
    EXPECT_EQ(ordered.request.converterOptions,
              (QStringList{"--dpi=600", "--lossy", "--page-title-template={spage} of {npage}",
                           "--dpii"}));
    // Values taken by --converter-option never become paths.
    EXPECT_EQ(ordered.request.paths, QStringList{"a.pdf"});
    // Without --converter-option the list is empty.
    EXPECT_TRUE(parse({"--convert", "--beside-source", "a"}).request.converterOptions.isEmpty());

    // A value must start with '-' and be non-empty. "--" is refused, and so are -o, which is set
    // by the program, and --pages and --filter-text, which are not offered. Each error starts with
    // the option in its "=" spelling, even when the value was given separately.
    const QList<std::pair<QStringList, const char*>> refused = {
        {{"--converter-option", "600"}, "--converter-option=600: \"600\" is not an option"},
        {{"--converter-option="}, "--converter-option=: an empty converter option"},
        {{"--converter-option=-o/tmp/x.djvu"}, "--converter-option=-o/tmp/x.djvu: -o is set"},
        {{"--converter-option=--pages=1"}, "--pages is not offered"},
        {{"--converter-option=--filter-text=cat"}, "--filter-text is not offered"},
        {{"--converter-option=--"}, "\"--\" is not an option"},
        // Values that would be the program's own options are the converter's, and refused.
        {{"--converter-option", "-v2"},
         "--converter-option=-v2: -v is left to the program, which reads the converter's "
         "messages"},
        {{"--converter-option", "--help"}, "--converter-option=--help: --help is left to"},
    };
    for (const auto& [options, text] : refused) {
        // Each refused value sits inside a conversion that is otherwise valid, so the refusal can
        // only come from it.
        const ParsedCommandLine parsed =
            parse(QStringList{"--convert", "--beside-source"} + options + QStringList{"a.pdf"});
        EXPECT_EQ(parsed.action, Action::Error) << options.join(' ').toStdString();
        EXPECT_TRUE(parsed.error.contains(QLatin1String(text)))
            << options.join(' ').toStdString() << ": " << parsed.error.toStdString();
    }
    // The option's value is missing at the end of the command line.
    EXPECT_EQ(parse({"--convert", "--beside-source", "a.pdf", "--converter-option"}).action,
              Action::Error);
}

TEST(CommandLineParse, TheWindowTakesPathsInOrderAndRefusesConversionOptions) {
    auto window = [](const QStringList& arguments) {
        // parseWindowCommandLine takes the program name as its first argument, as in the other
        // test's calls.
        return parseWindowCommandLine(QStringList{QStringLiteral("tessarine-studio")} + arguments);
    };
    // No arguments give no error, no paths and no --quit-after-show.
    const WindowCommandLine none = window({});
    EXPECT_TRUE(none.error.isEmpty());
    EXPECT_TRUE(none.paths.isEmpty());
    EXPECT_FALSE(none.quitAfterShow);

    const WindowCommandLine given =
        window({"b.pdf", "My Scans/", "--quit-after-show", "/abs/a.pdf", "--", "-odd.pdf"});
    EXPECT_TRUE(given.error.isEmpty()) << given.error.toStdString();
    EXPECT_EQ(given.paths, (QStringList{"b.pdf", "My Scans/", "/abs/a.pdf", "-odd.pdf"}));
    EXPECT_TRUE(given.quitAfterShow);
    EXPECT_FALSE(window({"--", "--quit-after-show"}).quitAfterShow);  // a file of that name

    // Every conversion-only option is refused in the window with the same wording, whether its
    // value is separate or follows "=".
    const QList<std::pair<QStringList, const char*>> refused = {
        {{"--output-dir", "o", "a.pdf"}, "--output-dir is only used with --convert"},
        {{"--beside-source", "a.pdf"}, "--beside-source is only used with --convert"},
        {{"--extension", "pdf", "dir"}, "--extension is only used with --convert"},
        {{"--jobs", "2", "a.pdf"}, "--jobs is only used with --convert"},
        {{"--threads", "2", "a.pdf"}, "--threads is only used with --convert"},
        {{"--shard", "1/2", "a.pdf"}, "--shard is only used with --convert"},
        {{"--skip-existing", "a.pdf"}, "--skip-existing is only used with --convert"},
        {{"--report", "r.json", "a.pdf"}, "--report is only used with --convert"},
        {{"--timeout", "60", "a.pdf"}, "--timeout is only used with --convert"},
        {{"--converter-option=--dpi=600", "a.pdf"},
         "--converter-option is only used with --convert"},
        {{"--program-folder", "/p"}, "--program-folder is only used with --convert"},
        {{"--frobnicate", "a.pdf"}, "frobnicate"},
        // A file name that begins with "-" is named whole, with the two ways to open it.
        {{"-x.pdf"},
         "Unknown option -x.pdf; for a file whose name starts with '-', write ./-x.pdf or "
         "put -- before it."},
        {{"a.pdf", "-x.pdf", "--", "-y.pdf"}, "Unknown option -x.pdf;"},
        {{"--report=r.json", "-x.pdf"}, "Unknown option -x.pdf;"},
    };
    for (const auto& [arguments, text] : refused) {
        const WindowCommandLine parsed = window(arguments);
        // Only a fragment of each error is checked.
        EXPECT_TRUE(parsed.error.contains(QLatin1String(text)))
            << arguments.join(' ').toStdString() << ": " << parsed.error.toStdString();
    }
}
