// SPDX-License-Identifier: GPL-3.0-or-later
// The converter's own options from the command line (--converter-option), run as the built
// program: what a recording stand-in converter gets for every file, the refusals before
// anything is converted, and a real conversion at another resolution.

#include "support/DjvuDump.h"
#include "support/FakeConverter.h"
#include "support/ProgramRun.h"
#include "support/QtPrinters.h"

#include "pdfgen/PdfWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// exitCode stays -1 when the program did not end normally, such as after a crash or after the kill
// in runProgram.
struct Outcome {
    int exitCode = -1;
    QString err;
};

// Runs the built program in the headless environment for up to 90000 ms and returns its exit code
// and stderr.
Outcome runProgram(const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(e2e::headlessEnvironment());
    process.start(QStringLiteral(TESSARINE_EXECUTABLE), arguments);
    if (!process.waitForFinished(90000)) {
        // On timeout the process is killed and then waited for, so the QProcess is not destroyed
        // while the program still runs.
        process.kill();
        process.waitForFinished();
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

// A program folder whose pdf2djvu offers the image options and appends the arguments of
// every run to "calls" (each NUL-terminated, a run ended by "END"), then writes a small
// DjVu file to the argument after "-o".
class RecordingProgramFolder {
public:
    // The script first appends every argument to calls, then shifts arguments away until $1 is -o,
    // so the output path is the very next argument.
    RecordingProgramFolder() {
        QDir().mkpath(converterFolder());
        fake::writeConverter(
            converterFolder(), QStringLiteral("pdf2djvu"),
            QStringLiteral("{ for a in \"$@\"; do printf '%s\\000' \"$a\"; done; "
                           "printf 'END\\000'; } >> \"$HERE/calls\"\n"
                           "while [ \"$#\" -gt 0 ] && [ \"$1\" != -o ]; do shift; done\n") +
                fake::kWriteDjvu,
            fake::Help::WithImageOptions);
    }
    QString path() const { return dir.path(); }
    // calls is read from this folder, so this is where the script's $HERE points.
    QString converterFolder() const { return dir.path() + QStringLiteral("/pdf2djvu"); }

    // The arguments of every run, in the order the runs happened.
    QList<QStringList> calls() const {
        // For example, the data "a\0-o\0x\0END\0" splits into "a", "-o", "x", "END" and a final
        // "". END opens a new list, the "" lands in it, and removeLast drops it, which leaves [[a,
        // -o, x]]. A missing file reads as empty, giving [[""]] and then an empty list.
        QList<QStringList> runs{{}};
        const QByteArray data = fake::readAll(converterFolder() + QStringLiteral("/calls"));
        for (const QByteArray& part : data.split('\0')) {
            if (part == "END") {
                runs.append(QStringList());
            } else {
                runs.last() << QString::fromUtf8(part);
            }
        }
        runs.removeLast();  // after the last run's end (or the empty list of none)
        return runs;
    }

    // The temporary folder lives as long as this object.
    QTemporaryDir dir;
};

}  // namespace

TEST(ConverterOptionsCommandLine, EveryFileGetsTheOptionsInOrderBeforeTheOutput) {
    RecordingProgramFolder program;
    QTemporaryDir work;
    QStringList sources;
    // "-c.pdf" starts with '-', so the source only reaches the converter as a file if "--" comes
    // before it.
    for (const char* name : {"a.pdf", "b.pdf", "-c.pdf"}) {
        sources << work.filePath(QString::fromLatin1(name));
        ASSERT_TRUE(fake::writeFile(sources.last(), fake::minimalPdf()));
    }
    // $HOME and ';' in the template show whether any shell touches the option: it must arrive
    // exactly as written.
    const QStringList options = {"--dpi=300", "--page-title-template=p. {spage} $HOME; x",
                                 "--lossy", "-d150"};
    QStringList arguments = {"--convert",    "--jobs",    "1",
                             "--output-dir", work.path(), "--program-folder",
                             program.path(), "--report",  work.filePath("report.jsonl")};
    for (const QString& option : options) {
        // Both spellings of the program's option.
        arguments << (option == "--lossy" ? QStringList{"--converter-option", option}
                                          : QStringList{"--converter-option=" + option});
    }
    const Outcome outcome = runProgram(arguments + QStringList{"--"} + sources);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();

    const QList<QStringList> calls = program.calls();
    // There is one call per source, in source order, since the run uses one job.
    ASSERT_EQ(calls.size(), sources.size());
    for (int i = 0; i < calls.size(); ++i) {
        // Every option as one argument, untouched by any shell, before "-o".
        const QStringList& call = calls[i];
        // Each call holds the options, then "-o", the output path, "--" and the source. With 4
        // options that makes 8 arguments: index 4 is "-o", 5 the output, 6 "--" and 7 the source.
        ASSERT_EQ(call.size(), options.size() + 4) << call.join(' ').toStdString();
        EXPECT_EQ(call.mid(0, options.size()), options);
        EXPECT_EQ(call[options.size()], "-o");
        EXPECT_EQ(call.mid(options.size() + 2), (QStringList{"--", sources[i]}));
        // The output name comes from the base name, so "-c.pdf" gives "-c.djvu".
        EXPECT_EQ(fake::readAll(work.filePath(QFileInfo(sources[i]).baseName() + ".djvu")),
                  fake::kDjvuBytes);
    }

    // The report names the options on every line.
    const QList<QByteArray> lines = fake::readAll(work.filePath("report.jsonl")).split('\n');
    // Splitting on '\n' gives one extra empty element after the final newline, hence sources plus
    // one.
    ASSERT_EQ(lines.size(), sources.size() + 1) << lines.join('\n').constData();
    for (int i = 0; i < sources.size(); ++i) {
        const QJsonObject line = QJsonDocument::fromJson(lines[i]).object();
        EXPECT_EQ(line["status"].toString(), "converted");
        EXPECT_EQ(line["converter_options"].toVariant().toStringList(), options);
    }
}

TEST(ConverterOptionsCommandLine, RefusedOptionsStopTheRunBeforeAnyFile) {
    struct Case {
        QStringList options;
        QString error;  // the line after the program's name
    };
    const QList<Case> cases = {
        {{"--converter-option=--dpii=600"},
         "--converter-option=--dpii=600: the converter does not know --dpii"},
        {{"--converter-option=--lossy", "--converter-option", "--dpi"},
         "--converter-option=--dpi: --dpi needs a value, in the same argument: "
         "--dpi=RESOLUTION"},
        {{"--converter-option=--no-text=1"},
         "--converter-option=--no-text=1: --no-text takes no value; give every option as an "
         "argument of its own"},
        // Known to the converter, but not offered.
        {{"--converter-option=-q"},
         "--converter-option=-q: -q is left to the program, which reads the converter's "
         "messages"},
        {{"--converter-option", "600"},
         "--converter-option=600: \"600\" is not an option (options start with \"-\"); give an "
         "option and its value as one argument, such as --dpi=600"},
        {{"--converter-option=--output=/tmp/elsewhere.djvu"},
         "--converter-option=--output=/tmp/elsewhere.djvu: --output is set by the program for "
         "every file (--output-dir or --beside-source chooses the place)"},
    };
    RecordingProgramFolder program;
    QTemporaryDir work;
    const QString source = work.filePath("a.pdf");
    ASSERT_TRUE(fake::writeFile(source, fake::minimalPdf()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options.join(' ').toStdString());
        // Each run asks for a report, so that the test can check the report file is not even
        // created when an option is refused.
        const Outcome outcome =
            runProgram(QStringList{"--convert", "--program-folder", program.path(),
                                   "--beside-source", "--report", work.filePath("r.jsonl")} +
                       c.options + QStringList{source});
        // stderr must be exactly the program name, the error and the help hint, with exit code 2.
        EXPECT_EQ(outcome.exitCode, 2);
        EXPECT_EQ(outcome.err, "tessarine-studio: " + c.error +
                                   "\nTry 'tessarine-studio --help' for more information.\n");
        // No converter call, no output and no report: the refusal comes before any file is
        // touched.
        EXPECT_TRUE(program.calls().isEmpty());
        EXPECT_FALSE(QFileInfo::exists(work.filePath("a.djvu")));
        EXPECT_FALSE(QFileInfo::exists(work.filePath("r.jsonl")));
    }
}

TEST(ConverterOptionsCommandLine, ALowerResolutionGivesASmallerDjvu) {
    if (!djvu::toolsInstalled()) {
        GTEST_SKIP() << "pdf2djvu or djvudump is not installed";
    }
    QTemporaryDir work;
    const QString source = work.filePath("scan.pdf");
    QString error;
    ASSERT_TRUE(pdfgen::writePdf(source, pdfgen::scannedDocument(2, "scan"), &error))
        << error.toStdString();
    QMap<QString, qint64> sizes;
    for (const QString& option : {QString(), QStringLiteral("--converter-option=--dpi=72")}) {
        const QString out = work.filePath(option.isEmpty() ? "default" : "72");
        QDir().mkpath(out);
        QStringList arguments = {"--convert", "--output-dir", out, source};
        if (!option.isEmpty()) {
            // The option goes in at index 1, straight after --convert.
            arguments.insert(1, option);
        }
        const Outcome outcome = runProgram(arguments);
        ASSERT_EQ(outcome.exitCode, 0) << outcome.err.toStdString();
        EXPECT_EQ(djvu::pageCount(out + "/scan.djvu"), 2);
        sizes[option] = QFileInfo(out + "/scan.djvu").size();
    }
    // Integer arithmetic: a default size of 400000 bytes, for example, requires the 72-dpi file to
    // be under 300000 bytes.
    EXPECT_LT(sizes["--converter-option=--dpi=72"], sizes[QString()] * 3 / 4)
        << sizes["--converter-option=--dpi=72"] << " against " << sizes[QString()];
}
