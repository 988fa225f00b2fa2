// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLine.h"

#include "cli/ConsoleMessages.h"
#include "cli/ConsoleRun.h"
#include "core/AppInfo.h"
#include "core/ProgramFolder.h"
#include "core/converter/pdf2djvu/ConverterOptions.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QThread>

#include <cstdio>

namespace {

constexpr int kMaxJobs = 256;
constexpr int kMaxThreads = 256;
constexpr int kMaxTimeoutSeconds = 1000000;

const QString kConvert = QStringLiteral("convert");
const QString kOutputDir = QStringLiteral("output-dir");
const QString kBesideSource = QStringLiteral("beside-source");
const QString kExtension = QStringLiteral("extension");
const QString kJobs = QStringLiteral("jobs");
const QString kThreads = QStringLiteral("threads");
const QString kShard = QStringLiteral("shard");
const QString kSkipExisting = QStringLiteral("skip-existing");
const QString kReport = QStringLiteral("report");
const QString kTimeout = QStringLiteral("timeout");
const QString kConverterOption = QStringLiteral("converter-option");
const QString kProgramFolder = QStringLiteral("program-folder");
const QString kQuitAfterShow = QStringLiteral("quit-after-show");

const char kDescription[] =
    "Converts PDF documents to DjVu with pdf2djvu.\n"
    "Without --convert the program opens its window and puts the given files and folders\n"
    "into its list, as dropping them on the list does.\n"
    "\n"
    "With --convert, each PATH is a file, converted as it is named, or a folder, which is\n"
    "scanned with all its sub-folders for files with the extension (as \"Add All PDF\n"
    "File(s) In Folder\" does). Results are named after their sources with the extension\n"
    ".djvu; two sources with the same name give \"name.djvu\" and \"name (2).djvu\", in\n"
    "the order of the PATHs, and in a folder its own files before those of its\n"
    "sub-folders, by name.\n"
    "\n"
    "A batch too large for one machine is split with --shard: the same command with\n"
    "--shard 1/N, 2/N ... N/N on N machines (sharing the storage) converts every file\n"
    "once. A file's part depends only on its path below the PATH it was found under, so\n"
    "the machines may mount the tree at different places; the output names are chosen\n"
    "over the whole batch, so every part names the results alike. With --skip-existing a\n"
    "run that was stopped picks up where it ended.\n"
    "\n"
    "The converter's own options (--converter-option) trade size for quality: --dpi=N,\n"
    "--monochrome (with it, --lossy or --loss-level=N), --fg-colors=..., --bg-subsample=N,\n"
    "--no-text, --words or --lines, and the others that `pdf2djvu --help` lists. Each is\n"
    "one argument, passed as it is to the converter for every file, in the order given,\n"
    "before its output (-o); a value goes into the same argument (--dpi=600, -d600). They\n"
    "are checked before anything is converted: an option the converter's --help does not\n"
    "list, one that lacks its value, anything that does not start with \"-\", the options\n"
    "the program sets itself (-o, -i, -j, -q, -v, -h, --help, --version), --pages (a\n"
    "result holds every page) and --filter-text (it runs a command for every page) are\n"
    "refused.\n"
    "\n"
    "The report (--report) has one JSON object per line for each file as it ends, with\n"
    "the members source, output, status (converted, skipped or failed), reason (for a\n"
    "converted file, why an earlier result was not kept), seconds, output_bytes (0 when\n"
    "failed), source_bytes (the source's size), pages (the source's pages as counted\n"
    "before the run, null when they could not be counted) and converter_options (the\n"
    "run's --converter-option values, in order), and one with the status \"left out\"\n"
    "for each entry the scan left out. An existing report is appended to. It must be a\n"
    "regular file, and neither a source, an output, nor a name in the output folder that\n"
    "a result may take.\n"
    "\n"
    "Folders and files that a scan has to leave out (a folder that cannot be read, a name\n"
    "that is not valid UTF-8, a path too long for the system, an entry that is not a\n"
    "regular file) are named with the reason and count as not converted.\n"
    "\n"
    "Exit status: 0 when every file was converted (or skipped), 1 when some failed or were\n"
    "left out, 2 for a usage error or when nothing could be started, 130 when stopped with\n"
    "Ctrl-C (143 for SIGTERM, 129 for SIGHUP, when the terminal was closed).\n"
    "\n"
    "Examples:\n"
    "A lossy 300 dpi batch of scans, every PDF below scans/ into djvu/, with a report\n"
    "(pdf2djvu compresses with loss only in black and white, with --monochrome):\n"
    "  tessarine-studio --convert --converter-option=--dpi=300 \\\n"
    "      --converter-option=--monochrome --converter-option=--lossy \\\n"
    "      --report scans.jsonl --output-dir djvu scans/";

QCommandLineOption hidden(QCommandLineOption option) {
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    return option;
}

void addOptions(QCommandLineParser& parser) {
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    // Qt's own --help-all promises Qt's options too, but the help printed is ours alone:
    // --help-all is taken as --help and not offered.
    parser.addOption({{QStringLiteral("h"), QStringLiteral("help")},
                      QStringLiteral("Displays help on commandline options.")});
    parser.addOption(hidden({QStringLiteral("help-all"), QString()}));
    parser.addVersionOption();
    parser.addOptions({
        {kConvert, QStringLiteral("Convert the files without opening the window.")},
        {kOutputDir, QStringLiteral("Save the results in <folder>, which must exist."),
         QStringLiteral("folder")},
        {kBesideSource, QStringLiteral("Save each result in the folder of its source file.")},
        {kExtension,
         QStringLiteral("Scan folders for files ending in .<ext> (default: pdf; * for all)."),
         QStringLiteral("ext"), QStringLiteral("pdf")},
        {kJobs,
         QStringLiteral("Run <n> converters at once (default: the number of processor "
                        "cores), the pages shared out over them as evenly as can be "
                        "planned, the files with the most pages first (their pages are "
                        "counted before the run; by size where they cannot be). With 1, the "
                        "files are converted one after another in the order given."),
         QStringLiteral("n")},
        {kThreads,
         QStringLiteral("Ask each converter for <n> threads (pdf2djvu -j). The default, 0, "
                        "shares the processor cores out over the converters that run at once: "
                        "with as many jobs as cores one thread each, more when fewer files "
                        "than jobs are left, and every core for a file with more pages than "
                        "those still waiting shared over the converters beside it. Where "
                        "converters get large memory pages (Linux), a file of text (under "
                        "100 kB of PDF a page) gets one thread: there its threads cost more "
                        "than they give. A converter without that option gets none."),
         QStringLiteral("n"), QStringLiteral("0")},
        {kShard,
         QStringLiteral("Convert only part <k> (1 to <n>) of the <n> parts of the files, "
                        "for running one batch on several machines."),
         QStringLiteral("k/n")},
        {kSkipExisting,
         QStringLiteral("Leave out files whose result is proven to be theirs: made by this "
                        "program from the source as it is now, with the same converter "
                        "options, and a sound DjVu file; they count as skipped. Other results "
                        "are converted again, and the report says why.")},
        {kReport,
         QStringLiteral("Append one JSON line per file to <file> as each file ends (- for "
                        "standard output)."),
         QStringLiteral("file")},
        {kTimeout,
         QStringLiteral("Stop a converter that runs longer than <seconds> on one file; that "
                        "file then fails (default: no limit)."),
         QStringLiteral("seconds")},
        {kConverterOption,
         QStringLiteral("Pass <option> to the converter for every file, as one argument, "
                        "such as --dpi=600 or --no-text. Repeat it for more options; they are "
                        "passed in the order given."),
         QStringLiteral("option")},
    });
    // For tests and measurements only.
    parser.addOption(hidden({kProgramFolder, QString(), QStringLiteral("folder")}));
    parser.addOption(hidden({kQuitAfterShow, QString()}));
    parser.addPositionalArgument(QStringLiteral("PATH"),
                                 QStringLiteral("PDF files, and folders to scan."),
                                 QStringLiteral("PATH..."));
}

// The first argument before "--" that looks like an option but is none of ours, such as a
// file name "-x.pdf" (which the parser would take for the short options x, ., p, d and f);
// empty when there is none. A value given to one of our options is no such argument.
QString unknownOptionArgument(const QStringList& arguments) {
    static const QStringList takeValues = {kOutputDir, kExtension, kJobs,    kThreads,
                                           kShard,     kReport,    kTimeout, kProgramFolder};
    static const QStringList flags = {kConvert,
                                      kBesideSource,
                                      kSkipExisting,
                                      kQuitAfterShow,
                                      QStringLiteral("help"),
                                      QStringLiteral("help-all"),
                                      QStringLiteral("version")};
    static const QStringList shortOptions = {QStringLiteral("-h"), QStringLiteral("-?"),
                                             QStringLiteral("-v")};
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--")) {
            break;
        }
        if (!argument.startsWith(u'-') || argument == QStringLiteral("-") ||
            shortOptions.contains(argument)) {
            continue;
        }
        const QString name = argument.startsWith(QStringLiteral("--"))
                                 ? argument.mid(2).section(u'=', 0, 0)
                                 : QString();
        if (takeValues.contains(name)) {
            i += argument.contains(u'=') ? 0 : 1;
        } else if (!flags.contains(name)) {
            return argument;
        }
    }
    return QString();
}

ParsedCommandLine failure(const QString& error) {
    ParsedCommandLine parsed;
    parsed.action = ParsedCommandLine::Action::Error;
    parsed.error = error;
    return parsed;
}

}  // namespace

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
    static const QStringList consoleOptions = {
        QStringLiteral("--convert"), QStringLiteral("--help"),     QStringLiteral("-h"),
        QStringLiteral("-?"),        QStringLiteral("--help-all"), QStringLiteral("--version"),
        QStringLiteral("-v"),
    };
    for (const QString& option : consoleOptions) {
        if (hasOption(arguments, option)) {
            return true;
        }
    }
    return false;
}

WindowCommandLine parseWindowCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    addOptions(parser);
    WindowCommandLine result;
    if (!parser.parse(arguments)) {
        const QString unknown = unknownOptionArgument(arguments);
        result.error = unknown.isEmpty()
                           ? parser.errorText()
                           : QStringLiteral(
                                 "Unknown option %1; to open a file whose name starts with "
                                 "'-', write ./%1 or put -- before it")
                                 .arg(unknown);
        return result;
    }
    // Every option but --quit-after-show belongs to the conversion without the window.
    for (const QString& option : parser.optionNames()) {
        if (option != kQuitAfterShow) {
            result.error = QStringLiteral("--%1 is only used with --convert.").arg(option);
            return result;
        }
    }
    result.quitAfterShow = parser.isSet(kQuitAfterShow);
    result.paths = parser.positionalArguments();
    return result;
}

QString converterOptionError(const QString& option, const QString& reason) {
    return QStringLiteral("--%1=%2: %3").arg(kConverterOption, option, reason);
}

int usageError(const QString& error) {
    return printUsageError(error);
}

ParsedCommandLine parseCommandLine(const QStringList& arguments, int defaultJobs,
                                   const QString& defaultProgramFolder) {
    QCommandLineParser parser;
    addOptions(parser);
    if (!parser.parse(arguments)) {
        return failure(parser.errorText());
    }
    ParsedCommandLine parsed;
    if (parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"))) {
        parsed.action = ParsedCommandLine::Action::Help;
        parsed.helpText = parser.helpText();
        return parsed;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        parsed.action = ParsedCommandLine::Action::Version;
        return parsed;
    }
    if (!parser.isSet(kConvert)) {
        return failure(QStringLiteral("--convert is needed to convert without the window."));
    }
    ConvertRequest& request = parsed.request;
    request.besideSource = parser.isSet(kBesideSource);
    if (parser.isSet(kOutputDir) == request.besideSource) {
        return failure(
            QStringLiteral("Choose where the results go: either --output-dir "
                           "<folder> or --beside-source."));
    }
    request.outputFolder = parser.value(kOutputDir);
    if (parser.isSet(kOutputDir) && request.outputFolder.isEmpty()) {
        return failure(QStringLiteral("--output-dir needs a folder."));
    }
    request.extension = parser.value(kExtension);
    if (request.extension.startsWith(u'.')) {
        request.extension.remove(0, 1);
    }
    if (request.extension.isEmpty()) {
        return failure(QStringLiteral("--extension needs an extension, such as pdf."));
    }
    request.jobs = defaultJobs;
    if (parser.isSet(kJobs)) {
        bool ok = false;
        request.jobs = parser.value(kJobs).toInt(&ok);
        if (!ok || request.jobs < 1 || request.jobs > kMaxJobs) {
            return failure(QStringLiteral("--jobs takes a number from 1 to %1, not \"%2\".")
                               .arg(kMaxJobs)
                               .arg(parser.value(kJobs)));
        }
    }
    if (parser.isSet(kThreads)) {
        bool ok = false;
        request.threads = parser.value(kThreads).toInt(&ok);
        if (!ok || request.threads < 0 || request.threads > kMaxThreads) {
            return failure(QStringLiteral("--threads takes a number from 0 to %1, not \"%2\".")
                               .arg(kMaxThreads)
                               .arg(parser.value(kThreads)));
        }
    }
    if (parser.isSet(kShard)) {
        const std::optional<Shard> shard = Shard::parse(parser.value(kShard));
        if (!shard) {
            return failure(
                QStringLiteral("--shard takes K/N with 1 <= K <= N, such as 2/4, not \"%1\".")
                    .arg(parser.value(kShard)));
        }
        request.shard = *shard;
    }
    request.skipExisting = parser.isSet(kSkipExisting);
    request.reportFile = parser.value(kReport);
    if (parser.isSet(kReport) && request.reportFile.isEmpty()) {
        return failure(QStringLiteral("--report needs a file name, or - for standard output."));
    }
    if (parser.isSet(kTimeout)) {
        bool ok = false;
        request.timeoutSeconds = parser.value(kTimeout).toInt(&ok);
        if (!ok || request.timeoutSeconds < 1 || request.timeoutSeconds > kMaxTimeoutSeconds) {
            return failure(QStringLiteral("--timeout takes a number of seconds from 1 to %1, "
                                          "not \"%2\".")
                               .arg(kMaxTimeoutSeconds)
                               .arg(parser.value(kTimeout)));
        }
    }
    request.converterOptions = parser.values(kConverterOption);
    for (const QString& option : std::as_const(request.converterOptions)) {
        const OptionVerdict verdict = reservedOptionRefusal(option);
        if (!verdict.accepted()) {
            return failure(converterOptionError(option, verdict.reason));
        }
    }
    request.programFolder =
        parser.isSet(kProgramFolder) ? parser.value(kProgramFolder) : defaultProgramFolder;
    request.paths = parser.positionalArguments();
    if (request.paths.isEmpty()) {
        return failure(QStringLiteral("No files or folders to convert were given."));
    }
    parsed.action = ParsedCommandLine::Action::Convert;
    return parsed;
}

int runCommandLine(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    setApplicationIdentity();

    const ParsedCommandLine parsed = parseCommandLine(
        QCoreApplication::arguments(), QThread::idealThreadCount(), runningProgramFolder());
    switch (parsed.action) {
        case ParsedCommandLine::Action::Help:
            std::fputs(parsed.helpText.toLocal8Bit().constData(), stdout);
            return ExitStatus::Converted;
        case ParsedCommandLine::Action::Version:
            std::printf("tessarine-studio %s\n",
                        qPrintable(QCoreApplication::applicationVersion()));
            return ExitStatus::Converted;
        case ParsedCommandLine::Action::Convert:
            return runConversion(parsed.request);
        case ParsedCommandLine::Action::Error:
        case ParsedCommandLine::Action::Window:
            break;
    }
    return usageError(parsed.error);
}
