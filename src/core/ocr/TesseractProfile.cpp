// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ocr/TesseractProfile.h"

#include "core/converter/pdf2djvu/MemoryPages.h"

#include <QHash>
#include <QProcessEnvironment>
#include <QRegularExpression>

QString tesseractProgram() {
    return QStringLiteral("tesseract");
}

QString pageRendererProgram() {
    return QStringLiteral("ddjvu");
}

QString djvuEditorProgram() {
    return QStringLiteral("djvused");
}

// "deu+eng" gives ["deu", "eng"], and "script/Latin" passes. For "eng+" the last name is empty and
// fails, so any one bad name empties the whole list; an empty value does too.
QStringList ocrLanguageNames(const QString& languages) {
    static const QRegularExpression name(QStringLiteral("^[A-Za-z0-9_-]+(/[A-Za-z0-9_-]+)?$"));
    const QStringList names = languages.split(u'+');
    for (const QString& language : names) {
        if (!name.match(language).hasMatch()) {
            return {};
        }
    }
    return names;
}

QString ocrLanguagesFormError(const QString& languages) {
    // Empty for a valid value, so callers can test isEmpty().
    if (!ocrLanguageNames(languages).isEmpty()) {
        return QString();
    }
    return QStringLiteral(
               "--ocr takes Tesseract's language names joined by +, such as eng or deu+eng, "
               "not \"%1\".")
        .arg(languages);
}

// "chi_sim" is lowercased, then '_' becomes '-', giving tesseract-ocr-chi-sim. "script/Latin"
// becomes "script/latin", the table turns "latin" into "latn", and the result is
// tesseract-ocr-script-latn. A script not in the table keeps its lowercased name.
QString debianPackageForLanguage(const QString& language) {
    QString name = language.toLower();
    name.replace(u'_', u'-');
    if (name.startsWith(QStringLiteral("script/"))) {
        // Debian names the scripts by their four-letter codes (ISO 15924).
        static const QHash<QString, QString> codes{
            {QStringLiteral("latin"), QStringLiteral("latn")},
            {QStringLiteral("cyrillic"), QStringLiteral("cyrl")},
            {QStringLiteral("greek"), QStringLiteral("grek")},
            {QStringLiteral("arabic"), QStringLiteral("arab")},
            {QStringLiteral("hebrew"), QStringLiteral("hebr")},
            {QStringLiteral("devanagari"), QStringLiteral("deva")},
            {QStringLiteral("fraktur"), QStringLiteral("frak")},
            {QStringLiteral("japanese"), QStringLiteral("jpan")},
            {QStringLiteral("hangul"), QStringLiteral("hang")},
        };
        // mid(7) drops the seven characters of "script/".
        const QString script = name.mid(7);
        name = QStringLiteral("script-") + codes.value(script, script);
    }
    return QStringLiteral("tesseract-ocr-") + name;
}

QStringList installedLanguages(const QString& listOutput) {
    QStringList languages;
    const QStringList lines = listOutput.split(u'\n');
    for (const QString& line : lines) {
        const QString name = line.trimmed();
        // Names are kept as they appear, and missingLanguagesMessage later matches them exactly,
        // case included.
        if (name.isEmpty() || name.contains(u' ') || name.endsWith(u':')) {
            continue;  // the heading, "List of available languages in ... (2):"
        }
        languages << name;
    }
    return languages;
}

// Each missing language is named once, in the order asked. With deu+fra wanted and only eng
// installed, both are named, "languages" and "the packages" are used, and the apt command lists
// both packages separated by spaces.
QString missingLanguagesMessage(const QStringList& wanted, const QStringList& installed) {
    QStringList missing;
    QStringList packages;
    for (const QString& language : wanted) {
        if (!installed.contains(language) && !missing.contains(language)) {
            missing << language;
            packages << debianPackageForLanguage(language);
        }
    }
    if (missing.isEmpty()) {
        return QString();
    }
    return QStringLiteral(
               "Tesseract has no %1 %2 installed; on Debian or Ubuntu, install %3 (sudo apt "
               "install %4).")
        .arg(missing.size() == 1 ? QStringLiteral("language") : QStringLiteral("languages"),
             missing.join(QStringLiteral(", ")),
             packages.size() == 1
                 ? QStringLiteral("the package ") + packages.first()
                 : QStringLiteral("the packages ") + packages.join(QStringLiteral(", ")),
             packages.join(u' '));
}

QStringList recognitionArguments(const QString& image, const QString& outputBase,
                                 const QString& languages) {
    // The image and output base are positional. "--psm 3" asks for fully automatic page
    // segmentation, and the trailing "tsv" config makes Tesseract write <outputBase>.tsv.
    return {image,
            outputBase,
            QStringLiteral("-l"),
            languages,
            QStringLiteral("--psm"),
            QStringLiteral("3"),
            QStringLiteral("tsv")};
}

QStringList pageImageArguments(const QString& document, int page, const QString& image) {
    // Written as ddjvu -format=pgm -page=N document image.
    return {QStringLiteral("-format=pgm"), QStringLiteral("-page=%1").arg(page), document, image};
}

QString pageImageFileName(int page) {
    return QStringLiteral("page-%1.pgm").arg(page);
}

QStringList djvusedArguments(const QString& document, const QString& script) {
    // djvused reads its commands from the script file given with -f and applies them to the
    // document.
    return {QStringLiteral("-f"), script, document};
}

QStringList pageCountArguments(const QString& document) {
    // The "n" command prints the number of pages, read back as one number.
    return {document, QStringLiteral("-e"), QStringLiteral("n")};
}

namespace {

// Callers pass complete argument lists, so the profile adds no arguments, shows the command as the
// bare program name, and offers no threads and no page lines.
class RecognitionToolProfile : public ConverterProfile {
public:
    QStringList arguments(const ConverterCall&) const override { return {}; }
    QString commandLineText(const QString& program, const ConverterCall&) const override {
        return program;
    }
    bool helpOffersThreads(const QString&) const override { return false; }
    bool helpOffersPageLines(const QString&) const override { return false; }
    std::unique_ptr<ConverterPageLines> followPageLines() const override { return nullptr; }
    ConverterReason reasonFromErrorOutput(const QStringList& lines) const override {
        // The reason is the last line of the error output, empty when there is none; the other two
        // fields are false.
        return ConverterReason{lines.isEmpty() ? QString() : lines.constLast(), false, false};
    }
    // Tesseract's networks, like pdf2djvu's bitmaps, are fresh memory for every page: with
    // large memory pages a page takes a tenth less processor time, and rendering it a fifth.
    void adjustEnvironment(QProcessEnvironment& environment) const override {
        // One thread per program, because the pages themselves run side by side.
        environment.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        addConverterMemoryTunables(environment);
    }
    bool getsLargePages() const override { return converterGetsLargePages(); }
};

}  // namespace

const ConverterProfile& recognitionToolProfile() {
    // A function-local static built on the first call and shared by every child.
    static const RecognitionToolProfile profile;
    return profile;
}
