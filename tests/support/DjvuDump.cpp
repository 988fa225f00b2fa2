// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/DjvuDump.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace djvu {

// True only when both pdf2djvu and djvudump are found, so a missing converter alone is enough to
// make the tools count as not installed.
bool toolsInstalled() {
    return !QStandardPaths::findExecutable(QStringLiteral("pdf2djvu")).isEmpty() &&
           !QStandardPaths::findExecutable(QStringLiteral("djvudump")).isEmpty();
}

QString dump(const QString& path) {
    QProcess process;
    // djvudump needs a UTF-8 locale for names beyond ASCII.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides every other locale variable inherited from the environment, so the
    // listing's encoding does not depend on how the test was started.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("djvudump"), {path});
    // Waits at most 30 s; a timeout, a crash or a nonzero exit all give an empty string, which
    // pageCountOfListing turns into -1.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        return QString();
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pageCountOfListing(const QString& listing) {
    // Takes the first number directly followed by " pages)", so "(bundled, 4 files 3 pages)" gives
    // 3, not the file count 4.
    static const QRegularExpression pages(QStringLiteral("(\\d+) pages\\)"));
    const QRegularExpressionMatch match = pages.match(listing);
    if (match.hasMatch()) {
        return match.captured(1).toInt();
    }
    // Without a page total, any single-page form in the listing counts as one page.
    return listing.contains(QStringLiteral("FORM:DJVU")) ? 1 : -1;
}

int pageCount(const QString& path) {
    return pageCountOfListing(dump(path));
}

}  // namespace djvu
