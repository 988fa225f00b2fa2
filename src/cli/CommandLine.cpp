// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLine.h"

#include "cli/CommandLineOptions.h"
#include "cli/ConsoleMessages.h"
#include "cli/ConverterOptionCheck.h"
#include "cli/HelpText.h"
#include "core/ocr/TesseractProfile.h"

#include <QCommandLineParser>

namespace {

// The long names under which the parser is asked for these options; they match the names in the
// option table.
const QString kConvert = QStringLiteral("convert");
const QString kOutputDir = QStringLiteral("output-dir");
const QString kBesideSource = QStringLiteral("beside-source");
const QString kExtension = QStringLiteral("extension");
const QString kShard = QStringLiteral("shard");
const QString kReport = QStringLiteral("report");
const QString kConverterOption = QStringLiteral("converter-option");
const QString kOcr = QStringLiteral("ocr");
const QString kProgramFolder = QStringLiteral("program-folder");

ParsedCommandLine failure(const QString& error) {
    ParsedCommandLine parsed;
    parsed.action = ParsedCommandLine::Action::Error;
    parsed.error = error;
    return parsed;
}

// The parser's error in the form both modes share: an unknown option named as it was given.
QString parseError(const QCommandLineParser& parser, const QStringList& arguments) {
    // An unknown option found by scanning the arguments gets the shared wording; any other parse
    // failure keeps Qt's own text.
    const QString unknown = unknownOptionArgument(arguments);
    return unknown.isEmpty() ? parser.errorText() : unknownOptionError(unknown);
}

// The first option given whose use is `use`, or null.
const OptionSpec* givenOption(const QCommandLineParser& parser, OptionUse use) {
    // optionNames lists the names as they were found on the command line, so "the first" is the
    // first given, not the first in the table.
    for (const QString& name : parser.optionNames()) {
        const OptionSpec* spec = findOption(name);
        if (spec && spec->use == use) {
            return spec;
        }
    }
    return nullptr;
}

// Each reader takes its options into the request; it returns the usage error, if any.
using Reader = QString (*)(const QCommandLineParser&, ConvertRequest&);

QString readPlace(const QCommandLineParser& parser, ConvertRequest& request) {
    request.besideSource = parser.isSet(kBesideSource);
    // Both set or neither set is an error: with neither, false equals false and the message asks
    // for a choice.
    if (parser.isSet(kOutputDir) == request.besideSource) {
        return QStringLiteral(
            "Choose where the results go: either --output-dir <folder> or --beside-source.");
    }
    request.outputFolder = parser.value(kOutputDir);
    // The value is read even when --beside-source is chosen, in which case it is empty and unused.
    if (parser.isSet(kOutputDir) && request.outputFolder.isEmpty()) {
        return QStringLiteral("--output-dir needs a folder.");
    }
    return QString();
}

QString readExtension(const QCommandLineParser& parser, ConvertRequest& request) {
    // Without --extension this is the table's default, "pdf".
    request.extension = parser.value(kExtension);
    // ".pdf" and "pdf" mean the same; a lone "." becomes empty and is refused below.
    if (request.extension.startsWith(u'.')) {
        request.extension.remove(0, 1);
    }
    return request.extension.isEmpty()
               ? QStringLiteral("--extension needs an extension, such as pdf.")
               : QString();
}

QString readShard(const QCommandLineParser& parser, ConvertRequest& request) {
    if (!parser.isSet(kShard)) {
        return QString();
    }
    const std::optional<Shard> shard = Shard::parse(parser.value(kShard));
    if (!shard) {
        return QStringLiteral("--shard takes K/N with 1 <= K <= N, such as 2/4, not \"%1\".")
            .arg(parser.value(kShard));
    }
    request.shard = *shard;
    return QString();
}

QString readReport(const QCommandLineParser& parser, ConvertRequest& request) {
    // "-" is accepted here because it is not empty; it stands for standard output.
    request.reportFile = parser.value(kReport);
    return parser.isSet(kReport) && request.reportFile.isEmpty()
               ? QStringLiteral("--report needs a file name, or - for standard output.")
               : QString();
}

QString readConverterOptions(const QCommandLineParser& parser, ConvertRequest& request) {
    // Every --converter-option, in the order given; the first one refused names the error.
    request.converterOptions = parser.values(kConverterOption);
    return firstRefusedOption(request.converterOptions);
}

QString readOcr(const QCommandLineParser& parser, ConvertRequest& request) {
    if (!parser.isSet(kOcr)) {
        return QString();
    }
    request.ocrLanguages = parser.value(kOcr);
    return ocrLanguagesFormError(request.ocrLanguages);
}

QString readFlagsAndPaths(const QCommandLineParser& parser, ConvertRequest& request) {
    request.skipExisting = parser.isSet(QStringLiteral("skip-existing"));
    request.quiet = parser.isSet(QStringLiteral("quiet"));
    // Only an explicit --program-folder replaces the default set by parseCommandLine.
    if (parser.isSet(kProgramFolder)) {
        request.programFolder = parser.value(kProgramFolder);
    }
    request.paths = parser.positionalArguments();
    return request.paths.isEmpty() ? QStringLiteral("No files or folders to convert were given.")
                                   : QString();
}

// Help or the version, when one is asked for.
std::optional<ParsedCommandLine> informationAsked(const QCommandLineParser& parser) {
    // Help is checked before the version, so "-h -V" shows the help; -v gives the version plus a
    // note about its new spelling.
    ParsedCommandLine parsed;
    if (givenOption(parser, OptionUse::Help)) {
        parsed.action = ParsedCommandLine::Action::Help;
        parsed.helpText = helpText(parser);
    } else if (givenOption(parser, OptionUse::Version)) {
        parsed.action = ParsedCommandLine::Action::Version;
    } else if (givenOption(parser, OptionUse::OldVersion)) {
        parsed.action = ParsedCommandLine::Action::Version;
        parsed.note = QStringLiteral(
            "-v is now -V (or --version); -v still shows the version in this release only.");
    } else {
        return std::nullopt;
    }
    return parsed;
}

}  // namespace

// Each option must stand as an argument of its own, so a cluster such as "-qV" does not count;
// everything after "--" is a path.
bool hasOption(const QStringList& arguments, const QString& option) {
    for (const QString& argument : arguments) {
        if (argument == QStringLiteral("--")) {
            return false;
        }
        if (argument == option) {
            return true;
        }
    }
    return false;
}

bool wantsCommandLineMode(const QStringList& arguments) {
    for (const OptionSpec& spec : commandLineOptions()) {
        // An option of use Convert other than --convert, such as --extension, does not switch to
        // the command line; a help or version spelling, or --convert itself, does.
        if (spec.use == OptionUse::Window ||
            (spec.use == OptionUse::Convert && spec.longName() != kConvert)) {
            continue;
        }
        for (const QString& name : spec.names) {
            if (hasOption(arguments, dashedName(name))) {
                return true;
            }
        }
    }
    return false;
}

WindowCommandLine parseWindowCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    addOptions(parser);
    WindowCommandLine result;
    // Parsed with the full table, so the conversion options are recognised in order to be refused
    // below rather than called unknown.
    if (!parser.parse(arguments)) {
        result.error = parseError(parser, arguments);
        return result;
    }
    if (const OptionSpec* spec = givenOption(parser, OptionUse::Convert)) {
        result.error =
            QStringLiteral("%1 is only used with --convert.").arg(dashedName(spec->longName()));
        return result;
    }
    result.quitAfterShow = parser.isSet(QStringLiteral("quit-after-show"));
    result.paths = parser.positionalArguments();
    return result;
}

int usageError(const QString& error) {
    return printUsageError(error);
}

// Qt's parse, then help or version, then --convert, then the readers in a fixed order; the first
// error found is the only one reported.
ParsedCommandLine parseCommandLine(const QStringList& arguments, int defaultJobs,
                                   const QString& defaultProgramFolder) {
    QCommandLineParser parser;
    addOptions(parser);
    if (!parser.parse(arguments)) {
        return failure(parseError(parser, arguments));
    }
    if (std::optional<ParsedCommandLine> information = informationAsked(parser)) {
        return *information;
    }
    if (!parser.isSet(kConvert)) {
        return failure(QStringLiteral("--convert is needed to convert without the window."));
    }
    ParsedCommandLine parsed;
    ConvertRequest& request = parsed.request;
    // Defaults go in before the readers run, and the readers overwrite only what the command line
    // gives.
    request.jobs = defaultJobs;
    request.programFolder = defaultProgramFolder;
    // This order decides which error the user sees first: the place of the results, then the
    // extension, then the numbers.
    for (const Reader read : {readPlace, readExtension, readWholeNumbers, readShard, readReport,
                              readConverterOptions, readOcr, readFlagsAndPaths}) {
        if (const QString error = read(parser, request); !error.isEmpty()) {
            return failure(error);
        }
    }
    parsed.action = ParsedCommandLine::Action::Convert;
    return parsed;
}
