// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLineOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QRegularExpression>

#include <iterator>

namespace {

using U = OptionUse;

// The options, in the order --help lists them.
const OptionSpec kTable[] = {
    {{"h", "help"}, nullptr, "Show this help: the options, then how a conversion works.", U::Help},
    // Other spellings of --help, not listed.
    {{"?"}, nullptr, nullptr, U::Help},
    {{"help-all"}, nullptr, nullptr, U::Help},
    {{"V", "version"}, nullptr, "Show the program's version.", U::Version},
    // The version's spelling until now, kept for one release with a note on the error output.
    {{"v"}, nullptr, nullptr, U::OldVersion},
    {{"convert"}, nullptr, "Convert the files without opening the window."},
    {{"output-dir"}, "folder", "Save the results in <folder>, which must exist."},
    {{"beside-source"}, nullptr, "Save each result in the folder of its source file."},
    {{"extension"},
     "ext",
     "Scan folders for files ending in .<ext> (default: pdf; * for all).",
     U::Convert,
     "pdf"},
    {{"jobs"},
     "n",
     "Run <n> converters at once, 1 to 256 (default: the number of processor cores), the "
     "pages shared out over them as evenly as can be planned, the files with the most pages "
     "first (their pages are counted before the run; by size where they cannot be). With "
     "1, the files are converted one after another in the order given.",
     U::Convert,
     nullptr,
     &ConvertRequest::jobs,
     1,
     256},
    {{"threads"},
     "n",
     "Ask each converter for <n> threads (pdf2djvu -j), 0 to 256. The default, 0, shares "
     "the processor cores out over the converters that run at once: with as many jobs as "
     "cores one thread each, more when fewer files than jobs are left, and every core for a "
     "file with more pages than those still waiting shared over the converters beside it. "
     "Where converters get large memory pages (Linux), a file of text (under 100 kB of PDF "
     "a page) gets one thread: there its threads cost more than they give. A converter "
     "without that option gets none.",
     U::Convert,
     "0",
     &ConvertRequest::threads,
     0,
     256},
    {{"shard"},
     "k/n",
     "Convert only part <k> (1 to <n>) of the <n> parts of the files, for running one "
     "batch on several machines."},
    {{"skip-existing"},
     nullptr,
     "Skip, as up to date, the files whose result is proven to be theirs: made by this "
     "program from the source as it is now, with the same converter options, and a sound "
     "DjVu file. Other results are converted again, and the report says why."},
    {{"report"},
     "file",
     "Append one JSON line per file to <file> as each file ends (- for standard output)."},
    {{"timeout"},
     "seconds",
     "Stop the conversion of a file that takes longer than <seconds> (1 to 1000000; its "
     "page ranges and their join count together); that file then fails (default: no "
     "limit).",
     U::Convert,
     nullptr,
     &ConvertRequest::timeoutSeconds,
     1,
     1000000},
    {{"q", "quiet"},
     nullptr,
     "Print only what failed or was left out, and the summary: no progress, no notes."},
    {{"converter-option"},
     "option",
     "Pass <option> to the converter for every file, as one argument with its value "
     "joined to it, such as --dpi=600 or --no-text. Repeat it for more options; they are "
     "passed in the order given."},
    {{"ocr"},
     "languages",
     "Recognise the text of every page that has none (a scan) with Tesseract, in "
     "<languages>: Tesseract's names joined by +, such as eng or deu+eng. The words are "
     "added as the page's hidden text, where a DjVu viewer finds and selects them; pages "
     "that have text keep it. The pages of a file are recognised side by side, one "
     "Tesseract per thread of its converter. A missing language is refused before anything "
     "is converted, naming the package that installs it (tesseract-ocr-deu). A page whose "
     "recognition fails is left without text and named; the file is still converted."},
    // For tests and measurements only.
    {{"program-folder"}, "folder", nullptr},
    {{"quit-after-show"}, nullptr, nullptr, U::Window},
};

// An option without a description is accepted but hidden from --help ("?", "help-all", "v",
// "program-folder", "quit-after-show").
QCommandLineOption parserOption(const OptionSpec& spec) {
    QCommandLineOption option(spec.names);
    if (spec.description) {
        option.setDescription(QString::fromUtf8(spec.description));
    } else {
        option.setFlags(QCommandLineOption::HiddenFromHelp);
    }
    if (spec.valueName) {
        option.setValueName(QString::fromLatin1(spec.valueName));
    }
    // Defaults come back from value() when an option is not given (extension "pdf", threads "0");
    // isSet still reports such an option as not given.
    if (spec.defaultValue) {
        option.setDefaultValue(QString::fromLatin1(spec.defaultValue));
    }
    return option;
}

// True when every letter of a cluster of short options ("-q", "-qV") is one of ours that
// takes no value.
bool knownShortFlags(const QString& cluster) {
    // Each letter is looked up as a one-letter name; a letter that takes a value makes the cluster
    // unknown, since a value cannot follow inside a cluster.
    for (const QChar letter : cluster) {
        const OptionSpec* spec = findOption(QString(letter));
        if (!spec || spec->takesValue()) {
            return false;
        }
    }
    // An empty cluster is never known; a bare "-" is handled by the caller before this.
    return !cluster.isEmpty();
}

}  // namespace

const QList<OptionSpec>& commandLineOptions() {
    // Built once, so the pointers that findOption returns into it stay valid for the rest of the
    // run.
    static const QList<OptionSpec> table(std::begin(kTable), std::end(kTable));
    return table;
}

// A linear search over every spelling of every option; the first spec that has the name wins.
const OptionSpec* findOption(const QString& name) {
    for (const OptionSpec& spec : commandLineOptions()) {
        if (spec.names.contains(name)) {
            return &spec;
        }
    }
    return nullptr;
}

QString dashedName(const QString& name) {
    // One-letter names get one dash and others two: "q" gives "-q", "?" gives "-?", "jobs" gives
    // "--jobs".
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

void addOptions(QCommandLineParser& parser) {
    for (const OptionSpec& spec : commandLineOptions()) {
        parser.addOption(parserOption(spec));
    }
    parser.addPositionalArgument(QStringLiteral("PATH"),
                                 QStringLiteral("PDF files, and folders to scan."),
                                 QStringLiteral("PATH..."));
}

// Scans the arguments the way the parser will, to name an unknown option exactly as it was typed.
// argv[0] is skipped, "--" ends the scan, and a bare "-" is a path, not an option.
QString unknownOptionArgument(const QStringList& arguments) {
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--")) {
            break;
        }
        if (!argument.startsWith(u'-') || argument == QStringLiteral("-")) {
            continue;
        }
        if (!argument.startsWith(QStringLiteral("--"))) {
            if (!knownShortFlags(argument.mid(1))) {
                return argument;
            }
            continue;
        }
        // Only the part before '=' is the name: "--jobs=4" is looked up as "jobs".
        const QString name = argument.mid(2).section(u'=', 0, 0);
        // A one-letter name after two dashes, such as "--q", is unknown: one-letter names are only
        // short.
        const OptionSpec* spec = name.size() > 1 ? findOption(name) : nullptr;
        if (!spec) {
            return argument;
        }
        // An option that takes a value written without '=' uses the next argument as its value, so
        // "--converter-option --dpi=600" is not checked as a second option.
        i += spec->takesValue() && !argument.contains(u'=') ? 1 : 0;
    }
    return QString();
}

QString unknownOptionError(const QString& argument) {
    // A long option's name alone needs no word about files; anything else may be a file.
    static const QRegularExpression longName(QStringLiteral("^--[A-Za-z0-9][A-Za-z0-9-]*(=.*)?$"));
    if (longName.match(argument).hasMatch()) {
        return QStringLiteral("Unknown option %1.").arg(argument);
    }
    return QStringLiteral(
               "Unknown option %1; for a file whose name starts with '-', write ./%1 or put -- "
               "before it.")
        .arg(argument);
}

std::optional<int> wholeNumber(const QString& text, int minimum, int maximum) {
    // At most ten digits always fit in qint64, so the conversion below cannot overflow before the
    // range check.
    if (text.isEmpty() || text.size() > 10) {
        return std::nullopt;
    }
    for (const QChar c : text) {
        // Only ASCII digits pass, so signs, spaces and decimal points are refused: "-1", "+5" and
        // " 4" fail, while "0256" is read as 256.
        if (c < u'0' || c > u'9') {
            return std::nullopt;
        }
    }
    const qint64 value = text.toLongLong();
    if (value < minimum || value > maximum) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

// Goes through the table in order (jobs, threads, timeout) and handles only the options given that
// carry a member pointer. A value out of range stops at the first: "--jobs 300" gives "--jobs
// takes a number from 1 to 256, not "300"."
QString readWholeNumbers(const QCommandLineParser& parser, ConvertRequest& request) {
    for (const OptionSpec& spec : commandLineOptions()) {
        if (!spec.number || !parser.isSet(spec.longName())) {
            continue;
        }
        const QString text = parser.value(spec.longName());
        const std::optional<int> value = wholeNumber(text, spec.minimum, spec.maximum);
        if (!value) {
            return QStringLiteral("%1 takes a number from %2 to %3, not \"%4\".")
                .arg(dashedName(spec.longName()))
                .arg(spec.minimum)
                .arg(spec.maximum)
                .arg(text);
        }
        // Writes through the spec's member pointer, so a new number option needs only a table
        // entry with its field and range.
        request.*spec.number = *value;
    }
    return QString();
}
