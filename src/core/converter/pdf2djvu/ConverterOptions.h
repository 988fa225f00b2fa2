// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

// The converter's own options that a user passes on to every file of a batch, such as
// "--dpi=600" or "--lossy". Each option is one argument, handed to the converter as it is
// (never through a shell), before "-o". They are checked before anything is converted:
//
// - Options the program sets itself for every file (-o/--output, -i/--indirect, -j/--jobs,
//   -q/--quiet, -v/--verbose, -h/--help, --version), -p/--pages (a result must hold every
//   page) and --filter-text (it would run a command line for every page) are refused
//   whatever the converter offers, and so is anything that is no option (a value on its
//   own, "-", "--"). See reservedOptionRefusal(); this needs no converter.
// - Every other option must be one the converter's --help lists, by its exact name (the
//   converter would also take an abbreviation such as "--out" for "--output", which could
//   slip past the reserved names); an option that takes a value must have it in the same
//   argument ("--dpi=600", "-d600"), one that takes none must have none. See
//   converterOptionRefusal().
//
// The options come from the user's own command line, and none of those let through names a
// file the converter writes or a command it runs: the output stays the program's scratch
// file in the output folder, replaced as always only by a complete result. What the
// converter makes of an accepted value ("--dpi=abc", "--lossy" without "--monochrome") is
// its own judgement: each file then fails with its message, and no earlier result is
// touched.

// An option as a converter's --help lists it.
struct ConverterOptionSpec {
    enum class Value { None, Required, Optional };

    Value value = Value::None;
    QString valueName;    // "RESOLUTION" for "--dpi=RESOLUTION"; empty without a value
    QStringList aliases;  // every name of the help line: "-d", "--dpi"
};

// The options a converter's help text lists, read from lines that start (after blanks)
// with an option: "-d, --dpi=RESOLUTION", "--lossy", "-j, --jobs <n>", "--opt[=X]  text".
// Names on one line are aliases and share whether a value follows.
class ConverterOptionList {
public:
    static ConverterOptionList fromHelp(const QString& helpText);

    bool isEmpty() const { return options_.isEmpty(); }
    // The option of that exact name ("--dpi", "-d"), or null.
    const ConverterOptionSpec* find(const QString& name) const;

private:
    QHash<QString, ConverterOptionSpec> options_;
};

// Why an option is refused.
enum class OptionRefusal {
    None,             // passed to the converter
    NotAnOption,      // empty, "-", "--", or not starting with "-"
    SetByProgram,     // the program sets it for every file
    NotOffered,       // --pages, --filter-text
    NoHelp,           // the converter's help lists no options to check against
    Unknown,          // the converter's help does not list it
    MissingValue,     // it takes a value and has none
    UnexpectedValue,  // it takes no value and has one
    Ambiguous,        // "-dpi=600" would be read as -d with the value "pi=600"
};

struct OptionVerdict {
    OptionRefusal refusal = OptionRefusal::None;
    QString reason;  // for the user ("the converter does not know --dpii"); empty when passed

    bool accepted() const { return refusal == OptionRefusal::None; }
};

// The option's name as the converter reads it: "--dpi" for "--dpi=600", "-d" for "-d600";
// the whole text when it is no option.
QString converterOptionName(const QString& option);

// The checks that need no converter: refuses what is no option, what the program sets
// itself and what it does not offer.
OptionVerdict reservedOptionRefusal(const QString& option);

// Every check: the reserved names (also under another name that the help gives them), then
// the converter's help.
OptionVerdict converterOptionRefusal(const QString& option, const ConverterOptionList& known);
