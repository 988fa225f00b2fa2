// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/ConvertRequest.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QCommandLineParser;

// Every option of the command line, named once: the parser is set up from this table, the
// window's command line and the search for unknown options read it, and the whole-number
// options are read and checked by one helper from their ranges here.

// What an option is for.
enum class OptionUse {
    Help,        // --help and its other spellings: print the help
    Version,     // -V, --version
    OldVersion,  // -v: the version, with a note that it is now -V
    Convert,     // belongs to --convert (refused by the window)
    Window,      // belongs to the window (--quit-after-show)
};

struct OptionSpec {
    QStringList names;        // short names first, the long name last: {"q", "quiet"}
    const char* valueName;    // "n" for an option that takes a value; nullptr for none
    const char* description;  // for --help; nullptr keeps the option out of the help
    OptionUse use = OptionUse::Convert;
    const char* defaultValue = nullptr;
    // For a whole-number option: where its value goes, and its range.
    int ConvertRequest::*number = nullptr;
    int minimum = 0;
    int maximum = 0;

    const QString& longName() const { return names.constLast(); }
    bool takesValue() const { return valueName != nullptr; }
};

// The table, in the order --help lists the options.
const QList<OptionSpec>& commandLineOptions();

// The option with this name (short or long, without dashes), or null.
const OptionSpec* findOption(const QString& name);

// "--jobs" for "jobs", "-q" for "q".
QString dashedName(const QString& name);

// Every option of the table added to the parser, and the PATH arguments.
void addOptions(QCommandLineParser& parser);

// The first argument before "--" that looks like an option but is none of ours, as given,
// such as a file name "-x.pdf" (which the parser would take for the short options x, ., p,
// d and f); empty when there is none. A value given to one of our options is no such
// argument.
QString unknownOptionArgument(const QStringList& arguments);

// The usage error for an unknown option, the same in both modes: "Unknown option -x.pdf;
// for a file whose name starts with '-', write ./-x.pdf or put -- before it."
QString unknownOptionError(const QString& argument);

// The value of a whole-number option: decimal digits only, within [minimum, maximum];
// nothing otherwise ("", "3x", "+4", " 4", "1.5", "-1", a number past the range).
std::optional<int> wholeNumber(const QString& text, int minimum, int maximum);

// The whole-number options of the table that the parser has, read into the request; empty
// when they are all in range, else the first one's usage error ("--jobs takes a number from
// 1 to 256, not \"0\".").
QString readWholeNumbers(const QCommandLineParser& parser, ConvertRequest& request);
