// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeConverter.h"

#include "core/converter/ConverterProcess.h"
#include "core/documents/PageCounter.h"
#include "core/documents/ResultChecker.h"
#include "core/results/OutputClaims.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>

namespace fake {

// One page of 1x1 pixels: the form, its INFO chunk and the page's description.
const QByteArray kDjvuBytes = QByteArray(
    "AT&TFORM\0\0\0\x16"
    "DJVUINFO\0\0\0\x0a\0\1\0\1\x18\0\x2c\x01\x16\x01",
    34);

// Each argument is followed by a NUL, so arguments holding spaces or newlines come back whole in
// recordedArguments.
const QString kRecordArguments =
    QStringLiteral("for a in \"$@\"; do printf '%s\\000' \"$a\"; done > \"$HERE/args.bin\"\n");

const QString kWriteDjvu = QStringLiteral(
    "printf 'AT&TFORM\\000\\000\\000\\026DJVUINFO\\000\\000\\000\\012"
    "\\000\\001\\000\\001\\030\\000\\054\\001\\026\\001' > \"$2\"\n");

// The helper sleeps in the background and wait blocks until it ends, so the script lasts about 60
// s unless it is killed; "started" is touched last, so once it exists the pid, tmpdir and helper
// files are already written.
const QString kHangWithHelper = QStringLiteral(
    "echo $$ > \"$HERE/pid\"\n"
    "printf '%s' \"$TMPDIR\" > \"$HERE/tmpdir\"\n"
    "sleep 60 & echo $! > \"$HERE/helper\"\n"
    "printf 'AT&TFORM' > \"$2\"\n"
    "touch \"$HERE/started\"\n"
    "wait\n");

// shift 2 drops both "-j" and its count, so "$2" is the output again, as the other script lines
// expect.
const QString kDropThreadOption = QStringLiteral("if [ \"$1\" = -j ]; then shift 2; fi\n");

QString writeConverter(const QString& folder, const QString& name, const QString& body, Help help) {
    const QString path = QDir(folder).filePath(name);
    // printf escapes: one option a line.
    QByteArray options = " -o, --output=FILE\\n -q, --quiet\\n";
    if (help == Help::WithThreads) {
        options += " -j, --jobs=N\\n";
    } else if (help == Help::WithImageOptions) {
        options +=
            " -d, --dpi=RESOLUTION\\n     --lossy\\n     --loss-level=N\\n     --no-text\\n"
            "     --page-title-template=TEMPLATE\\n";
    }
    // The --help branch exits before the body, so the body runs only when the first argument is
    // something else.
    const QByteArray text =
        "#!/bin/sh\nHERE=\"$(dirname \"$0\")\"\n"
        "if [ \"$1\" = --help ]; then\n"
        "    echo asked >> \"$HERE/help-asked\"\n"
        "    printf 'Usage: fake [options] <pdf-file>\\nOptions:\\n" +
        options +
        "'\n"
        "    exit 0\n"
        "fi\n" +
        body.toUtf8() + "\n";
    // On a failed or short write the path is not returned and no permissions are set.
    if (!writeFile(path, text)) {
        return QString();
    }
    // Owner read, write and execute, and read and execute for everyone else, so the shell can
    // start the script directly.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                    QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                    QFile::ExeOther);
    return path;
}

QStringList recordedArguments(const QString& folder) {
    const QByteArray data = readAll(QDir(folder).filePath(QStringLiteral("args.bin")));
    QStringList arguments;
    // Splitting "a\0b\0" gives "a", "b" and an empty piece; a missing file gives a single empty
    // piece, which removeLast also drops, leaving an empty list.
    for (const QByteArray& part : data.split('\0')) {
        arguments << QString::fromUtf8(part);
    }
    if (!arguments.isEmpty()) {
        arguments.removeLast();  // after the last terminator
    }
    return arguments;
}

bool waitForFile(const QString& path) {
    return waitUntil([&] { return QFileInfo::exists(path); });
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // The condition is checked before any wait, so one that already holds returns at once;
    // processEvents lets queued signals arrive between polls.
    while (!condition()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return true;
}

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString& path, const QByteArray& data) {
    QFile file(path);
    // A short write counts as a failure, as does a file that cannot be opened.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

QStringList leftoverParts(const QString& folder) {
    // QDir::Hidden is needed because every wanted name begins with a dot.
    return QDir(folder).entryList({QStringLiteral(".*.part")}, QDir::Files | QDir::Hidden);
}

QByteArray minimalPdf(qsizetype paddingBytes) {
    const QByteArray content = "0 0 1 rg 20 20 100 100 re f";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content +
            "\nendstream",
    };
    QByteArray pdf = "%PDF-1.4\n";
    // Each comment line is 80 bytes, and lines are added until at least paddingBytes are written:
    // 100 gives two lines (160 bytes), 0 gives none.
    for (qsizetype padded = 0; padded < paddingBytes; padded += 80) {
        pdf += "%" + QByteArray(78, 'x') + "\n";
    }
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        // Each offset is taken before the object's "N 0 obj" header, as the cross-reference table
        // needs.
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The count includes the free entry 0, so four objects give "0 5".
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets) {
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    }
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

int runToEnd(ConverterProcess& process, const QString& program, const QStringList& arguments) {
    if (!process.start(program, arguments)) {
        return -1;
    }
    QEventLoop loop;
    QObject::connect(&process, &ConverterProcess::finished, &loop, &QEventLoop::quit);
    // The loop is entered only while the process runs, so a process that already ended during
    // start does not leave the loop waiting for a signal that has passed.
    if (process.isRunning()) {
        loop.exec();
    }
    return process.exitCode();
}

RunSettings settingsFor(const QString& converter) {
    RunSettings settings;
    settings.converter = converter;
    return settings;
}

// ownClaims_ is declared before claims_, so it already exists when claims_ takes its pointer.
OneFileJob::OneFileJob(const QString& source, const QString& output, const QString& converter,
                       OutputClaims* claims)
    : settings_(settingsFor(converter)),
      request_(source, output),
      ownClaims_(claims ? nullptr : std::make_unique<OutputClaims>()),
      claims_(claims ? claims : ownClaims_.get()),
      counter_(std::make_unique<PageCounter>()),
      checker_(std::make_unique<ResultChecker>()) {}

OneFileJob::~OneFileJob() = default;

ConversionJob& OneFileJob::job() {
    if (!job_) {
        // The settings are copied into a shared const object here, so changes made through
        // settings() after this call no longer reach the job.
        job_ = std::make_unique<ConversionJob>(request_,
                                               std::make_shared<const RunSettings>(settings_),
                                               *claims_, *counter_, *checker_);
    }
    return *job_;
}

void OneFileJob::countPages() {
    counter_->countAhead({request_.source});
}

ConversionResult OneFileJob::run(int threads) {
    ConversionJob& started = job();
    // Running polls hasEnded for up to 60 s, ShortOfResources ends the job at once, and in every
    // case the result is read afterwards, even after a timeout.
    switch (started.start(threads)) {
        case ConversionJob::Start::Running:
            waitUntil([&] { return started.hasEnded(); }, 60000);
            break;
        case ConversionJob::Start::ShortOfResources:
            started.endWithShortage();
            break;
        case ConversionJob::Start::Ended:
            break;
    }
    return started.result();
}

QString OneFileJob::commandLineText(int threads) {
    // Calling job() here makes the job, which claims its output.
    const ConverterCall call{job().output(), request_.source, threads, settings_.converterOptions,
                             settings_.pageLines};
    return settings_.profile->commandLineText(settings_.converter, call);
}

}  // namespace fake
