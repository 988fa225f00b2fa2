// SPDX-License-Identifier: GPL-3.0-or-later
#include "SplitJoinTestTools.h"

#include "core/converter/pdf2djvu/PartOptions.h"
#include "core/split/PageRanges.h"
#include "core/split/PartJoin.h"

#include <QCryptographicHash>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <memory>
#include <vector>

namespace split_test {

// Stops at the first of the six tools not found on PATH, so true means every one of them was
// found.
bool haveTools() {
    for (const char* tool : {"pdf2djvu", "djvm", "djvused", "djvudump", "ddjvu", "djvutxt"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            return false;
        }
    }
    return true;
}

// Standard error stays on its own channel so it can go into the failure note. A run that is still
// going after 120000 ms (two minutes), crashes or exits non-zero is killed and waited for, and
// gives an empty result. `failure` is written only on that path, so callers pass an empty string
// and read empty as success.
QByteArray runTool(const QString& program, const QStringList& arguments, QString* failure) {
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        *failure = program + QLatin1Char(' ') + arguments.join(u' ') + QStringLiteral(": ") +
                   QString::fromUtf8(process.readAllStandardError()).trimmed();
        process.kill();
        process.waitForFinished();
        return {};
    }
    return process.readAllStandardOutput();
}

// -j1 keeps pdf2djvu to one thread, and "--" makes the source a file name even if it starts with a
// dash. The returned note is empty unless runTool wrote one.
QString convertWhole(const QString& source, const QStringList& options, const QString& output) {
    QString failure;
    runTool(QStringLiteral("pdf2djvu"),
            QStringList{QStringLiteral("-j1")} + options +
                QStringList{QStringLiteral("-o"), output, QStringLiteral("--"), source},
            &failure);
    return failure;
}

// Every range's process is started before any is waited for, so the ranges run side by side as in
// a split conversion. Names follow the ranges' order, and only k == 0 is passed as the first range
// to partConverterOptions.
QStringList convertRanges(const QString& source, const QStringList& options, int pages, int parts,
                          const QString& folder, QString* failure) {
    const QList<PageRange> ranges = pageRanges(pages, parts);
    std::vector<std::unique_ptr<QProcess>> processes;
    QStringList names;
    for (int k = 0; k < ranges.size(); ++k) {
        names << QStringLiteral("range-%1.djvu").arg(k + 1);
        auto process = std::make_unique<QProcess>();
        // Nothing reads the converters' output, so it goes to the null device.
        process->setStandardOutputFile(QProcess::nullDevice());
        process->start(QStringLiteral("pdf2djvu"),
                       QStringList{QStringLiteral("-j1")} +
                           partConverterOptions(options, ranges[k].first, ranges[k].last, k == 0) +
                           QStringList{QStringLiteral("-o"), QDir(folder).filePath(names.last()),
                                       QStringLiteral("--"), source});
        processes.push_back(std::move(process));
    }
    for (const auto& process : processes) {
        // Checked in range order: the first range that fails or runs past two minutes gives its
        // standard error as the failure, and the later ranges are not waited for.
        if (!process->waitForFinished(120000) || process->exitCode() != 0) {
            *failure = QString::fromUtf8(process->readAllStandardError()).trimmed();
            return {};
        }
    }
    return names;
}

// Runs a local event loop until PartJoin's callback hands over its failure text and quits the
// loop. The preset text is what comes back if the loop ends without the callback having run.
QString joinRanges(const QString& folder, const QStringList& ranges, const QString& joinedName) {
    PartJoin join;
    QEventLoop loop;
    QString result = QStringLiteral("the join never ended");
    join.start(folder, ranges, joinedName, [&](const QString& failure) {
        result = failure;
        loop.quit();
    });
    loop.exec();
    return result;
}

// djvused's "n" prints the page count; a failed run gives an empty result, which toInt turns into
// 0.
int djvuPages(const QString& document) {
    QString failure;
    return runTool(QStringLiteral("djvused"), {QStringLiteral("-e"), QStringLiteral("n"), document},
                   &failure)
        .trimmed()
        .toInt();
}

namespace {

QByteArray editor(const QString& document, const QString& script) {
    QString failure;
    const QByteArray output =
        runTool(QStringLiteral("djvused"),
                {QStringLiteral("-u"), QStringLiteral("-e"), script, document}, &failure);
    // A failed run gives one fixed marker rather than empty output, so a failure never compares
    // equal to a command that printed nothing.
    return failure.isEmpty() ? output : QByteArrayLiteral("(djvused failed)");
}

// Each page is rendered to PPM on standard output and kept only as an MD5 hex digest followed by
// any failure note, one line per page. Two documents then compare by their renderings without
// holding the images.
QByteArray renderings(const QString& document, int pages) {
    QByteArray hashes;
    for (int page = 1; page <= pages; ++page) {
        QString failure;
        const QByteArray image =
            runTool(QStringLiteral("ddjvu"),
                    {QStringLiteral("-format=ppm"), QStringLiteral("-page=%1").arg(page), document,
                     QStringLiteral("-")},
                    &failure);
        hashes += QCryptographicHash::hash(image, QCryptographicHash::Md5).toHex() + ' ' +
                  failure.toUtf8() + '\n';
    }
    return hashes;
}

// Text after "MetadataDate>" or "when>" up to the next '<' becomes "-", keeping the tag through
// \1, so "MetadataDate>X<" reads "MetadataDate>-<". A "urn:uuid:..." match has no group 1 and
// becomes a bare "-".
QByteArray withoutConversionStamps(QByteArray text) {
    static const QRegularExpression stamps(
        QStringLiteral("(MetadataDate>|when>)[^<]*|urn:uuid:[0-9a-f-]*"));
    return QString::fromUtf8(text).replace(stamps, QStringLiteral("\\1-")).toUtf8();
}

}  // namespace

QMap<QString, QByteArray> readerFacts(const QString& document) {
    const int pages = djvuPages(document);
    QString pageAnnotations;
    // One djvused script for every page, e.g. for 2 pages "select 1; print-ant; select 2;
    // print-ant; ". For an unreadable document the page count is 0, so the script is empty.
    for (int page = 1; page <= pages; ++page) {
        pageAnnotations += QStringLiteral("select %1; print-ant; ").arg(page);
    }
    // Matches the leading spaces, "A" and size of a shared annotation line in the listing. "     A
    // 842 " is rewritten as "     A - ", so documents whose shared annotation differs only in size
    // list alike.
    static const QRegularExpression sharedSize(QStringLiteral("(?m)^( +A) +[0-9]+ "));
    QString failure;
    // djvutxt's failure note is appended to its output, so a failure shows up in the compared
    // value.
    return {
        {"n", editor(document, "n")},
        {"ls", QString::fromUtf8(editor(document, "ls")).replace(sharedSize, "\\1 - ").toUtf8()},
        {"djvutxt", runTool(QStringLiteral("djvutxt"), {document}, &failure) + failure.toUtf8()},
        {"print-outline", editor(document, "print-outline")},
        {"print-meta", editor(document, "print-meta")},
        {"print-ant", editor(document, pageAnnotations)},
        {"ddjvu", renderings(document, pages)},
        {"shared annotation",
         withoutConversionStamps(editor(document, "select-shared-ant; print-ant"))},
    };
}

}  // namespace split_test
