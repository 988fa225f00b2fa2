// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the manual page of the program from what its --help and --version print, so
// that the page and the program's own help never disagree, with the date of the newest
// changelog entry and the sections --help has no place for (ENVIRONMENT, FILES, EXAMPLES,
// REPORTING BUGS).
// Usage: manpage <program> <summary> <changelog> <bug-report address> <output file>

#include "manpage/ManPage.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <cstdio>

namespace {

bool run(const QString& program, const QString& option, QString* output, QString* error) {
    QProcess process;
    // The option is the only argument, and the program is started directly, not through a shell.
    process.start(program, {option});
    // Waits up to 60 seconds; a timeout, a crash or a non-zero exit code each count as failure,
    // with the message carrying the program's standard error.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = QStringLiteral("%1 %2 failed: %3")
                     .arg(program, option, QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return true;
}

using manpage::Paragraph;

// Builders for the three paragraph kinds; the braces fill Paragraph's members in declaration
// order: kind, tag, text.
Paragraph text(const QString& body) {
    return {Paragraph::Kind::Text, QString(), body};
}

Paragraph tagged(const QString& tag, const QString& body) {
    return {Paragraph::Kind::Tagged, tag, body};
}

Paragraph example(const QString& lines) {
    return {Paragraph::Kind::Example, QString(), lines};
}

// The sections in the order format writes them between EXIT STATUS and SEE ALSO; because EXAMPLES
// comes before REPORTING BUGS, format appends the help text's examples to this EXAMPLES section
// rather than making a new one.
QList<manpage::Section> sections(const QString& bugAddress) {
    manpage::Section environment{
        QStringLiteral("ENVIRONMENT"),
        {tagged(QStringLiteral("GLIBC_TUNABLES"),
                QStringLiteral(
                    "Handed on to every converter with glibc.malloc.hugetlb=1 added: large "
                    "memory pages, which make pdf2djvu much faster where the system offers them "
                    "(transparent huge pages set to always or madvise). A value that already "
                    "names that setting is handed on as it is; glibc.malloc.hugetlb=0 keeps "
                    "the converters on small pages, and a long file of text then gets every "
                    "processor again by the rule of --threads.")),
         tagged(QStringLiteral("TERM"),
                QStringLiteral("With --convert on a terminal, the progress is one status line "
                               "rewritten in place; where TERM is dumb or not set, one line is "
                               "written for each file that ends instead, with no control "
                               "codes.")),
         tagged(QStringLiteral("TMPDIR"),
                QStringLiteral("Each converter's temporary files go into a folder of its own "
                               "inside it (/tmp when it is not set), removed when the "
                               "converter ends."))}};
    manpage::Section files{
        QStringLiteral("FILES"),
        {tagged(QStringLiteral("~/.config/Orvandel/Orvandel.ini"),
                QStringLiteral(
                    "The window's settings (below $XDG_CONFIG_HOME when that is set), in the "
                    "section [Tessarine%20Studio], each written the moment it changes: Option1 "
                    "and Option2 (True or False: the results go into one folder, or beside "
                    "their sources), Text1 (that folder), LastFolderDot and LastFolder (the "
                    "folders last chosen for the results and for a folder scan), Extension (the "
                    "extension a folder scan looks for) and Snapshot (the record of the sample "
                    "documents). The command-line mode reads none of them.")),
         tagged(QStringLiteral("share/tessarine-studio"),
                QStringLiteral(
                    "The program's own files, beside the folder of the executable "
                    "(/usr/share/tessarine-studio for /usr/bin/tessarine-studio): the sample "
                    "documents in Samples, the pointer images HAND-M.CUR and drag.ico, and, "
                    "when one is put there, a converter pdf2djvu/pdf2djvu that is used in "
                    "place of the one found on PATH.")),
         tagged(QStringLiteral("libexec/tessarine-studio/tessarine-studio-reader"),
                QStringLiteral(
                    "The document reader, beside the folder of the executable "
                    "(/usr/libexec/tessarine-studio for /usr/bin/tessarine-studio), or in the "
                    "executable's own folder: the program starts it to count the pages of its "
                    "sources and to read every result before it is kept. Without it no result "
                    "is kept."))}};
    // Each backslash followed by a line break is split at the break by addParagraph and written by
    // escape as \e, so the page shows the shell's line continuation.
    manpage::Section examples{
        QStringLiteral("EXAMPLES"),
        {text(QStringLiteral("Convert two files and a whole folder tree into one folder, two "
                             "files at a time:")),
         example(QStringLiteral("tessarine-studio --convert --jobs 2 --output-dir ~/djvu \\\n"
                                "    a.pdf b.pdf ~/scans")),
         text(QStringLiteral("Put each result beside its source, leaving alone what an earlier "
                             "run converted:")),
         example(QStringLiteral("tessarine-studio --convert --beside-source --skip-existing "
                                "~/scans")),
         text(QStringLiteral(
             "A batch in 16 parts on storage that every machine mounts at /shared, run by GNU "
             "parallel over the ssh logins of hosts.txt (a line \":\" is this machine); a "
             "part run again converts only what is missing:")),
         example(
             QStringLiteral("mkdir -p /shared/reports /shared/djvu\n"
                            "seq 16 | parallel --sshloginfile hosts.txt --jobs 1 --retries 2 \\\n"
                            "    tessarine-studio --convert --shard {}/16 --skip-existing \\\n"
                            "        --report /shared/reports/shard-{}.jsonl \\\n"
                            "        --output-dir /shared/djvu /shared/scans")),
         text(QStringLiteral("The same parts as a Slurm job array (sbatch --array=1-16), with "
                             "the number of parts written into the job script, so that "
                             "--array=3,7 runs parts 3 and 7 again:")),
         example(QStringLiteral(
             "tessarine-studio --convert --shard \"$SLURM_ARRAY_TASK_ID/16\" \\\n"
             "    --skip-existing --report \"/shared/reports/shard-$SLURM_ARRAY_TASK_ID.jsonl\" "
             "\\\n"
             "    --output-dir /shared/djvu /shared/scans")),
         text(QStringLiteral("Open the window with a file and a folder in its list:")),
         example(QStringLiteral("tessarine-studio a.pdf \"My Scans/\""))}};
    // The bug-report address from the command line fills %1.
    manpage::Section bugs{
        QStringLiteral("REPORTING BUGS"),
        {text(QStringLiteral("Report bugs at %1, with the output of tessarine-studio --version "
                             "and, for a file that failed, its line of the --report file.")
                  .arg(bugAddress))}};
    return {environment, files, examples, bugs};
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Five arguments after the program's own name; a wrong count exits with 2, every later failure
    // with 1.
    if (args.size() != 6) {
        std::fprintf(stderr,
                     "usage: manpage <program> <summary> <changelog> <bug-report address> "
                     "<output file>\n");
        return 2;
    }
    manpage::Source source;
    // Only the file name of the program path names the page, so "build/bin/x" gives a page for
    // "x".
    source.name = QFileInfo(args[1]).fileName();
    source.summary = args[2];
    QFile changelog(args[3]);
    if (!changelog.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "manpage: cannot read %s: %s\n", qPrintable(args[3]),
                     qPrintable(changelog.errorString()));
        return 1;
    }
    // The changelog is read as UTF-8; its newest trailer supplies the date, and a changelog
    // without a parsable one stops the run before anything is written.
    source.date = manpage::changelogDate(QString::fromUtf8(changelog.readAll()));
    if (source.date.isEmpty()) {
        std::fprintf(stderr, "manpage: %s has no dated entry\n", qPrintable(args[3]));
        return 1;
    }
    // These forms are fixed, so the usage line of --help is parsed but never reaches SYNOPSIS.
    source.synopses = {
        QStringLiteral("[PATH...]"),
        QStringLiteral("--convert (--output-dir FOLDER | --beside-source) [OPTION...] PATH...")};
    source.sections = sections(args[4]);
    source.seeAlso = {QStringLiteral("pdf2djvu(1)")};
    QString error;
    // --version runs only when --help succeeded, and error then holds the message of whichever run
    // failed.
    if (!run(args[1], QStringLiteral("--help"), &source.helpText, &error) ||
        !run(args[1], QStringLiteral("--version"), &source.version, &error)) {
        std::fprintf(stderr, "manpage: %s\n", qPrintable(error));
        return 1;
    }
    // "tessarine-studio 7.0": the version is the last word.
    source.version = source.version.trimmed().section(u' ', -1);
    // QSaveFile writes to a temporary file and replaces the output only on commit, so a failed
    // open, a short write or a failed commit leaves any existing page as it was.
    QSaveFile file(args[5]);
    const QByteArray page = manpage::format(source).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size() || !file.commit()) {
        std::fprintf(stderr, "manpage: cannot write %s: %s\n", qPrintable(args[5]),
                     qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
