// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/converter/pdf2djvu/ConverterOptions.h"

#include <QRegularExpression>

namespace {

// "--" on its own counts as long too; callers handle "-" and "--" themselves before this matters.
bool isLongOption(const QString& option) {
    return option.startsWith(QStringLiteral("--"));
}

// One name of a help line ("--dpi=RESOLUTION", "-d", "-j <n>", "--opt[=X]").
struct HelpItem {
    QString name;
    ConverterOptionSpec::Value value = ConverterOptionSpec::Value::None;
    QString valueName;
};

// Trims, then strips one pair of enclosing angle brackets: " <n>" gives "n", "RESOLUTION" stays as
// it is.
QString bareValueName(QString text) {
    text = text.trimmed();
    if (text.startsWith(u'<') && text.endsWith(u'>')) {
        text = text.mid(1, text.size() - 2);
    }
    return text;
}

// Walk: "--dpi=RESOLUTION" gives name "--dpi" and rest "=RESOLUTION" (Required, "RESOLUTION"); "-j
// <n>" gives "-j" and " <n>" (Required, "n"); "--opt[=X]" gives Optional, "X". Anything else after
// the name, such as "-dX", is not read, and the caller then stops reading that line.
bool readHelpItem(const QString& item, HelpItem* read) {
    if (!item.startsWith(u'-') || item.size() < 2) {
        return false;
    }
    int end = 2;
    if (isLongOption(item)) {
        // A long name runs over letters, digits, '-' and '_' from the third character, and stops
        // at the first '=', '[', '<' or blank.
        while (end < item.size() &&
               (item[end].isLetterOrNumber() || item[end] == u'-' || item[end] == u'_')) {
            ++end;
        }
        // "--" alone or "--=x" has no name after the dashes.
        if (end == 2) {
            return false;
        }
    } else if (!item[1].isLetterOrNumber() && item[1] != u'?') {
        return false;
    }
    read->name = item.left(end);
    const QString rest = item.mid(end);
    if (rest.isEmpty()) {
        read->value = ConverterOptionSpec::Value::None;
    } else if (rest.startsWith(u'[') && rest.endsWith(u']')) {
        read->value = ConverterOptionSpec::Value::Optional;
        QString inner = rest.mid(1, rest.size() - 2);
        read->valueName = bareValueName(inner.startsWith(u'=') ? inner.mid(1) : inner);
    } else if (rest.startsWith(u'=') || rest.startsWith(u' ') || rest.startsWith(u'<')) {
        read->value = ConverterOptionSpec::Value::Required;
        read->valueName = bareValueName(rest.startsWith(u'<') ? rest : rest.mid(1));
    } else {
        return false;
    }
    return true;
}

// Options set or left out by the program, whatever the converter offers.
struct Reserved {
    QStringList names;
    OptionRefusal refusal;
    // A C string, so fromLatin1() and arg() must fill %1 when it is used.
    const char* reason;  // %1: the name as given
};

// Scanned in order and the first entry holding the name wins; each name stands in one entry only.
const Reserved kReserved[] = {
    {{QStringLiteral("-o"), QStringLiteral("--output")},
     OptionRefusal::SetByProgram,
     "%1 is set by the program for every file (--output-dir or --beside-source chooses the "
     "place)"},
    {{QStringLiteral("-i"), QStringLiteral("--indirect")},
     OptionRefusal::SetByProgram,
     "%1 is set by the program: every result is one bundled DjVu file"},
    {{QStringLiteral("-j"), QStringLiteral("--jobs")},
     OptionRefusal::SetByProgram,
     "%1 is set by the program (--threads chooses the converter's threads)"},
    {{QStringLiteral("-q"), QStringLiteral("--quiet"), QStringLiteral("-v"),
      QStringLiteral("--verbose")},
     OptionRefusal::SetByProgram,
     "%1 is left to the program, which reads the converter's messages"},
    {{QStringLiteral("-h"), QStringLiteral("--help"), QStringLiteral("--version")},
     OptionRefusal::SetByProgram,
     "%1 is left to the program: the converter would convert nothing"},
    {{QStringLiteral("-p"), QStringLiteral("--pages")},
     OptionRefusal::NotOffered,
     "%1 is not offered: a result must hold every page"},
    {{QStringLiteral("--filter-text")},
     OptionRefusal::NotOffered,
     "%1 is not offered: it runs a command line for every page"},
};

OptionVerdict refused(OptionRefusal refusal, const QString& reason) {
    return OptionVerdict{refusal, reason};
}

QString quoted(const QString& text) {
    return u'"' + text + u'"';
}

// The option as the converter would see its value: the text after "=" of a long option,
// after the letter of a short one; empty without a value.
QString attachedValue(const QString& option) {
    // "--dpi=600" gives "600", "--dpi" gives ""; "-d600" gives "600", "-d" gives "".
    if (isLongOption(option)) {
        const int equals = option.indexOf(u'=');
        return equals < 0 ? QString() : option.mid(equals + 1);
    }
    return option.mid(2);
}

OptionVerdict checkValue(const QString& option, const QString& name,
                         const ConverterOptionSpec& spec) {
    const bool isLong = isLongOption(option);
    // "--dpi=" has a value that is empty: it is refused as UnexpectedValue for an option taking
    // none, and as MissingValue for one that needs one.
    const bool hasValue = isLong ? option.contains(u'=') : option.size() > 2;
    const QString value = attachedValue(option);
    // Placeholder for the hint when the help named no value.
    const QString valueName = spec.valueName.isEmpty() ? QStringLiteral("VALUE") : spec.valueName;
    switch (spec.value) {
        case ConverterOptionSpec::Value::None:
            if (hasValue) {
                return refused(
                    OptionRefusal::UnexpectedValue,
                    QStringLiteral("%1 takes no value; give every option as an argument of its "
                                   "own")
                        .arg(name));
            }
            break;
        case ConverterOptionSpec::Value::Required:
            // The hint shows the form to write: "--dpi=RESOLUTION" for a long name, "-dRESOLUTION"
            // for a short one.
            if (value.isEmpty()) {
                return refused(OptionRefusal::MissingValue,
                               QStringLiteral("%1 needs a value, in the same argument: %1%2%3")
                                   .arg(name, isLong ? QStringLiteral("=") : QString(), valueName));
            }
            // "-d=600" would give -d the value "=600"; the hint suggests "-d600".
            if (!isLong && value.startsWith(u'=')) {
                return refused(OptionRefusal::Ambiguous,
                               QStringLiteral("%1 would give %2 the value %3; write %2%4")
                                   .arg(option, name, quoted(value), value.mid(1)));
            }
            break;
        case ConverterOptionSpec::Value::Optional:
            // An optional value is accepted with or without text.
            break;
    }
    // A default verdict has refusal None, so it is accepted.
    return {};
}

}  // namespace

ConverterOptionList ConverterOptionList::fromHelp(const QString& helpText) {
    // Two or more whitespace characters or a tab end the names: "-d, --dpi=RESOLUTION   text"
    // keeps "-d, --dpi=RESOLUTION".
    static const QRegularExpression gap(QStringLiteral(R"(\s{2,}|\t)"));
    ConverterOptionList list;
    for (QString line : helpText.split(u'\n')) {
        line = line.trimmed();
        // Usage lines, headings and prose do not start with '-' once trimmed and are skipped.
        if (!line.startsWith(u'-')) {
            continue;
        }
        const int textStart = line.indexOf(gap);
        const QString head = textStart < 0 ? line : line.left(textStart);
        QList<HelpItem> items;
        ConverterOptionSpec spec;
        // Pieces are read until the first one that is no option; those before it are kept, and a
        // line whose first piece fails adds nothing.
        for (const QString& part : head.split(QStringLiteral(", "))) {
            HelpItem item;
            if (!readHelpItem(part.trimmed(), &item)) {
                break;
            }
            items << item;
            spec.aliases << item.name;
            // The first piece with a value sets it for the whole line: in "-j, --jobs <n>" both
            // names become Required.
            if (item.value != ConverterOptionSpec::Value::None &&
                spec.value == ConverterOptionSpec::Value::None) {
                spec.value = item.value;
                spec.valueName = item.valueName;
            }
        }
        // Each name gets the whole line's spec, aliases included, so any name finds the others.
        for (const HelpItem& item : std::as_const(items)) {
            auto known = list.options_.find(item.name);
            if (known == list.options_.end()) {
                list.options_.insert(item.name, spec);
                continue;
            }
            // Listed again ("--fg-colors=web", "--fg-colors=black"): a value once is a value.
            if (known->value == ConverterOptionSpec::Value::None) {
                known->value = spec.value;
                known->valueName = spec.valueName;
            }
            // Names from the new line are added to the known aliases once each.
            for (const QString& alias : std::as_const(spec.aliases)) {
                if (!known->aliases.contains(alias)) {
                    known->aliases << alias;
                }
            }
        }
    }
    return list;
}

const ConverterOptionSpec* ConverterOptionList::find(const QString& name) const {
    const auto found = options_.constFind(name);
    // Points into the hash, so it stays valid only while the list is not changed.
    return found == options_.constEnd() ? nullptr : &*found;
}

QString converterOptionName(const QString& option) {
    // Non-options come back whole, so reserved lookups never match them.
    if (!option.startsWith(u'-') || option == QStringLiteral("-") ||
        option == QStringLiteral("--")) {
        return option;
    }
    if (isLongOption(option)) {
        const int equals = option.indexOf(u'=');
        return equals < 0 ? option : option.left(equals);
    }
    // A short name is the dash and one character: "-d600" gives "-d".
    return option.left(2);
}

OptionVerdict reservedOptionRefusal(const QString& option) {
    if (option.isEmpty()) {
        return refused(OptionRefusal::NotAnOption, QStringLiteral("an empty converter option"));
    }
    if (!option.startsWith(u'-')) {
        return refused(OptionRefusal::NotAnOption,
                       QStringLiteral("%1 is not an option (options start with \"-\"); give an "
                                      "option and its value as one argument, such as "
                                      "--dpi=600")
                           .arg(quoted(option)));
    }
    if (option == QStringLiteral("-") || option == QStringLiteral("--")) {
        return refused(OptionRefusal::NotAnOption,
                       QStringLiteral("%1 is not an option").arg(quoted(option)));
    }
    // Exact match only: "--jobs=4" gives "--jobs" and is refused, while an abbreviation is caught
    // later by the help's exact names.
    const QString name = converterOptionName(option);
    for (const Reserved& reserved : kReserved) {
        if (reserved.names.contains(name)) {
            return refused(reserved.refusal, QString::fromLatin1(reserved.reason).arg(name));
        }
    }
    return {};
}

OptionVerdict converterOptionRefusal(const QString& option, const ConverterOptionList& known) {
    // The reserved checks come first, so they hold even when the converter's help is missing.
    OptionVerdict verdict = reservedOptionRefusal(option);
    if (!verdict.accepted()) {
        return verdict;
    }
    const QString name = converterOptionName(option);
    // With no help read, every option that is not reserved is refused rather than passed
    // unchecked.
    if (known.isEmpty()) {
        return refused(OptionRefusal::NoHelp,
                       QStringLiteral("the converter's --help lists no options, so %1 cannot be "
                                      "checked")
                           .arg(name));
    }
    // "-dpi=600" is -d with the value "pi=600" to the converter, not --dpi=600.
    if (!isLongOption(option) && option.size() > 2) {
        // For "-dpi=600" this gives "--dpi=600"; if the converter knows "--dpi", the option is
        // refused, with the message depending on whether "-d" exists too.
        const QString meant = u'-' + option;
        if (known.find(converterOptionName(meant))) {
            return refused(
                OptionRefusal::Ambiguous,
                known.find(name)
                    ? QStringLiteral("%1 would be read as %2 with the value %3; write %4")
                          .arg(option, name, quoted(option.mid(2)), meant)
                    : QStringLiteral("the converter does not know %1; write %2").arg(name, meant));
        }
    }
    const ConverterOptionSpec* spec = known.find(name);
    if (!spec) {
        return refused(OptionRefusal::Unknown,
                       QStringLiteral("the converter does not know %1").arg(name));
    }
    // The converter's other name for a reserved option ("-Q, --quiet") is reserved too.
    for (const QString& alias : spec->aliases) {
        const OptionVerdict reserved = reservedOptionRefusal(alias);
        if (!reserved.accepted()) {
            return refused(
                reserved.refusal,
                QStringLiteral("%1 is %2 under another name; ").arg(name, alias) + reserved.reason);
        }
    }
    // Reached only when the name is known and none of its names is reserved.
    return checkValue(option, name, *spec);
}
