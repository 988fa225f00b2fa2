// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ocr/LanguageCheck.h"

#include "platform/ProcessControl.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace {

// Long enough for a cold start on a busy machine; it answers in a fraction of a second.
constexpr int kAnswerTimeoutMs = 30000;

// Builds the install hint: the Tesseract package first, then one Debian package per requested
// language, with duplicates removed so "eng+eng" names tesseract-ocr-eng once. For a malformed
// value, ocrLanguageNames gives nothing and only tesseract-ocr is named.
QString notInstalledMessage(const QString& languages) {
    QStringList packages{QStringLiteral("tesseract-ocr")};
    for (const QString& language : ocrLanguageNames(languages)) {
        packages << debianPackageForLanguage(language);
    }
    packages.removeDuplicates();
    return QStringLiteral(
               "--ocr needs Tesseract, which was not found; on Debian or Ubuntu, install it "
               "(sudo apt install %1).")
        .arg(packages.join(u' '));
}

// A name containing a slash is used as a path as it stands; any other name is searched on the
// PATH, where an empty result means it was not found.
QString resolved(const QString& program) {
    return program.contains(u'/') ? program : QStandardPaths::findExecutable(program);
}

}  // namespace

QString ocrLanguageProblem(const QString& languages, const QString& tesseract) {
    const QStringList wanted = ocrLanguageNames(languages);
    if (wanted.isEmpty()) {
        return ocrLanguagesFormError(languages);
    }
    const QString program = resolved(tesseract);
    const QFileInfo info(program);
    // The file is checked before starting, so a missing or non-executable program gives the
    // install hint at once.
    if (program.isEmpty() || !info.isFile() || !info.isExecutable()) {
        return notInstalledMessage(languages);
    }
    QProcess process;
    prepareConverterProcess(process);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, {QStringLiteral("--list-langs")}, QIODevice::ReadOnly);
    // Each wait has its own limit, so this can block for up to twice kAnswerTimeoutMs.
    const bool ended =
        process.waitForStarted(kAnswerTimeoutMs) && process.waitForFinished(kAnswerTimeoutMs);
    if (!ended) {
        // The process group is killed first so helpers end too, then the process itself. The
        // unlimited wait reaps it before the QProcess is destroyed.
        killProcessGroup(process.processId());
        process.kill();
        process.waitForFinished(-1);
    }
    if (!ended || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return QStringLiteral("Tesseract (%1) did not list its languages; --ocr cannot be used.")
            .arg(program);
    }
    // With the channels merged, the error output is read as well; installedLanguages skips lines
    // that hold a space or end with a colon.
    return missingLanguagesMessage(wanted,
                                   installedLanguages(QString::fromUtf8(process.readAll())));
}
