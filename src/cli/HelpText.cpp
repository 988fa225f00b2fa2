// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/HelpText.h"

#include <QCommandLineParser>

namespace {

// The text is printed as it is, so its lines are broken by hand; it is decoded with fromLatin1 by
// helpText(), so any character outside Latin-1 would come out garbled. What it promises is kept by
// other code of the program: the four ways a file ends match the status words of statusText() in
// ResultLog.cpp, the report members named here match the keys resultLine() writes, and the exit
// statuses 0, 1, 2 and 128 plus the signal match ExitStatus.h and exitStatus(). A change to any of
// those needs the matching change here.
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
    "Each file ends one of four ways, named alike on the terminal, in the summary and in\n"
    "the report: converted; skipped as up to date (with --skip-existing); failed, with the\n"
    "converter's reason; or left out by the scan (a folder that cannot be read, a name\n"
    "that is not valid UTF-8, a path too long for the system, an entry that is not a\n"
    "regular file), named with the reason and counted as not converted. On a terminal one\n"
    "status line shows the progress; elsewhere, and where TERM is dumb or unset, one line\n"
    "is written for each file that ends.\n"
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
    "before its output (-o); a value goes into the same argument (--dpi=600, -d600), not\n"
    "after a blank (\"--dpi 600\"). They are checked before anything is converted: an\n"
    "option the converter's --help does not list, one that lacks its value, anything that\n"
    "does not start with \"-\", the options the program sets itself (-o, -i, -j, -q, -v,\n"
    "-h, --help, --version), --pages (a result holds every page) and --filter-text (it\n"
    "runs a command for every page) are refused.\n"
    "\n"
    "The report (--report) has one JSON object per line for each file as it ends, with\n"
    "the members source, output, status (converted, skipped or failed), reason (for a\n"
    "converted file, why an earlier result was not kept), seconds, output_bytes (0 when\n"
    "failed), source_bytes (the source's size), pages (the source's pages as counted\n"
    "before the run, null when they could not be counted) and converter_options (the\n"
    "run's --converter-option values, in order); a converted file's object also has\n"
    "converted_as (\"whole\", \"in N parts\" for page ranges converted side by side and\n"
    "joined, or \"whole, as the N parts failed: ...\"), and with --ocr text_recognition\n"
    "(recognised_pages, pages_with_text, failed_pages and reason).\n"
    "Each entry the scan left out gets one with the status \"left out\". An existing\n"
    "report is appended to. It must be a regular file, and neither a source, an output,\n"
    "nor a name in the output folder that a result may take.\n"
    "\n"
    "-v, which showed the version until now, still does in this release, with a note that\n"
    "it is now -V.\n"
    "\n"
    "Exit status: 0 when every file was converted (or skipped as up to date), 1 when some\n"
    "failed or were left out, 2 for a usage error or when nothing could be started, 130\n"
    "when stopped with Ctrl-C (143 for SIGTERM, 129 for SIGHUP, when the terminal was\n"
    "closed).\n"
    "\n"
    "Examples:\n"
    "A lossy 300 dpi batch of scans, every PDF below scans/ into djvu/, with a report\n"
    "(pdf2djvu compresses with loss only in black and white, with --monochrome):\n"
    "  tessarine-studio --convert --converter-option=--dpi=300 \\\n"
    "      --converter-option=--monochrome --converter-option=--lossy \\\n"
    "      --report scans.jsonl --output-dir djvu scans/";

}  // namespace

// One newline separates the parser's text from the description and one ends the description, which
// has no newline of its own at its end.
QString helpText(const QCommandLineParser& parser) {
    // The parser's text without a description: the usage line, the options and the
    // arguments; the description follows them.
    return parser.helpText() + u'\n' + QString::fromLatin1(kDescription) + u'\n';
}
