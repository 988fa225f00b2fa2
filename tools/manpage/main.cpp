// SPDX-License-Identifier: GPL-3.0-or-later
// Writes the manual page of the program from what its --help and --version print, so
// that the page and the program's own help never disagree.
// Usage: manpage <program> <summary> <output file>

#include "manpage/ManPage.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>

#include <cstdio>

namespace {

bool run(const QString& program, const QString& option, QString* output, QString* error) {
    QProcess process;
    process.start(program, {option});
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *error = QStringLiteral("%1 %2 failed: %3")
                     .arg(program, option, QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    *output = QString::fromLocal8Bit(process.readAllStandardOutput());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: manpage <program> <summary> <output file>\n");
        return 2;
    }
    manpage::Source source;
    source.name = QFileInfo(args[1]).fileName();
    source.summary = args[2];
    source.seeAlso = {QStringLiteral("pdf2djvu(1)")};
    QString error;
    if (!run(args[1], QStringLiteral("--help"), &source.helpText, &error) ||
        !run(args[1], QStringLiteral("--version"), &source.version, &error)) {
        std::fprintf(stderr, "manpage: %s\n", qPrintable(error));
        return 1;
    }
    source.version = source.version.trimmed();
    QSaveFile file(args[3]);
    const QByteArray page = manpage::format(source).toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(page) != page.size() || !file.commit()) {
        std::fprintf(stderr, "manpage: cannot write %s: %s\n", qPrintable(args[3]),
                     qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}
