// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ConverterOptionCheck.h"

#include "core/converter/pdf2djvu/ConverterOptions.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The pattern is built once and shared by every check; it matches any run of whitespace, so tabs
// and newlines count as blanks just as spaces do.
const QRegularExpression& blanks() {
    static const QRegularExpression pattern(QStringLiteral("\\s+"));
    return pattern;
}

// Every message shows the option in the form it is typed on the command line, so a suggested
// spelling can be copied back as it stands.
QString asArgument(const QString& option) {
    return QStringLiteral("--converter-option=") + option;
}

}  // namespace

// Example: "--dpi 600" with reason R gives --converter-option="--dpi 600": R, while "--dpii" is
// shown without quotes; quotes are added only around text that holds whitespace.
QString converterOptionError(const QString& option, const QString& reason) {
    const bool blank = option.contains(blanks());
    return asArgument(blank ? u'"' + option + u'"' : option) + QStringLiteral(": ") + reason;
}

// Only an option that starts with "-" and has whitespace before any "=" is questioned;
// "--page-title-template={spage} of {npage}" has its "=" first and passes with an empty result.
QString blankJoinedValueProblem(const QString& option) {
    const qsizetype blank = option.indexOf(blanks());
    const qsizetype equals = option.indexOf(u'=');
    if (!option.startsWith(u'-') || blank < 0 || (equals >= 0 && equals < blank)) {
        return QString();
    }
    // Empty pieces are dropped, so leading, trailing or doubled blanks make no words of their own:
    // " --monochrome " gives one word.
    const QStringList words = option.split(blanks(), Qt::SkipEmptyParts);
    if (words.size() == 1) {
        return QStringLiteral("an option holds no blank; write %1").arg(asArgument(words[0]));
    }
    // Two words where the second is a value: a long option is joined with "=" ("--dpi 600" gives
    // --dpi=600), a short one directly ("-d 600" gives -d600).
    if (words.size() == 2 && !words[1].startsWith(u'-')) {
        const QString& name = words[0];
        const QString joined = name.startsWith(QStringLiteral("--"))
                                   ? name + u'=' + words[1]
                                   : name + words[1];  // a short option: -d600
        return QStringLiteral(
                   "an option and its value go into one argument, joined without a "
                   "blank; write %1")
            .arg(asArgument(joined));
    }
    QStringList separate;
    for (const QString& word : words) {
        separate << asArgument(word);
    }
    // Several words that are all options, such as "--monochrome --lossy", are suggested as
    // separate arguments: --converter-option=--monochrome --converter-option=--lossy.
    if (words.size() > 1 && std::all_of(words.cbegin(), words.cend(), [](const QString& word) {
            return word.startsWith(u'-');
        })) {
        return QStringLiteral("give each option its own --converter-option: %1")
            .arg(separate.join(u' '));
    }
    // Reached with three or more words among which is a value, such as "--dpi 600 --lossy"; no
    // single rewrite fits, so a general example is given.
    return QStringLiteral(
        "an option and its value go into one argument, joined without a "
        "blank, such as --converter-option=--dpi=600");
}

// For each option the program's own reserved options are checked before blanks, and the loop stops
// at the first option that fails either test, so one error is reported however many options are
// bad.
QString firstRefusedOption(const QStringList& options) {
    for (const QString& option : options) {
        const OptionVerdict verdict = reservedOptionRefusal(option);
        if (!verdict.accepted()) {
            return converterOptionError(option, verdict.reason);
        }
        if (const QString problem = blankJoinedValueProblem(option); !problem.isEmpty()) {
            return converterOptionError(option, problem);
        }
    }
    return QString();
}

// With no options the converter's help is not parsed at all; otherwise the known options are read
// from it once and each option is tested in the order given, the first refusal being returned.
QString converterOptionsError(const QString& helpText, const QStringList& options) {
    if (options.isEmpty()) {
        return QString();
    }
    const ConverterOptionList known = ConverterOptionList::fromHelp(helpText);
    for (const QString& option : options) {
        const OptionVerdict verdict = converterOptionRefusal(option, known);
        if (!verdict.accepted()) {
            return converterOptionError(option, verdict.reason);
        }
    }
    return QString();
}
