// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class QProcessEnvironment;

// One conversion as a converter is asked to do it.
struct ConverterCall {
    QString output;  // the file it writes
    QString source;
    int threads = 0;         // its thread option; 0 leaves the option out
    QStringList options;     // the user's converter options, vetted beforehand
    bool pageLines = false;  // it tells each page as it goes
};

// Why a converter failed, as read from its error output.
struct ConverterReason {
    QString text;  // empty when it said nothing
    // The reason was worked out from what it said (a full temporary folder) rather than
    // taken as it is: it holds however the converter ended.
    bool diagnosed = false;
    // What it said is also what it says when a disk it writes to is full (DjVuLibre's
    // exception, uncaught): the disks are worth a look.
    bool mayBeFullDisk = false;
};

// Follows one converter run's page lines.
class ConverterPageLines {
public:
    virtual ~ConverterPageLines() = default;
    // Reads one line of the error output; true when it moved pagesDone().
    virtual bool addLine(const QString& line) = 0;
    virtual int pagesDone() const = 0;
};

// Everything that is particular to one converter program: how to ask it for a conversion,
// what its help offers, how it tells its pages and why it failed, and the environment it
// runs best in. ConverterProcess, ConverterHelp and the jobs know converters only through
// this; a second converter would be a second profile.
class ConverterProfile {
public:
    virtual ~ConverterProfile() = default;

    // The arguments handed to the program, one entry per argument.
    virtual QStringList arguments(const ConverterCall& call) const = 0;
    // The command line as shown to the user (for display only).
    virtual QString commandLineText(const QString& program, const ConverterCall& call) const = 0;

    // What its help text ("--help") offers.
    virtual bool helpOffersThreads(const QString& helpText) const = 0;
    virtual bool helpOffersPageLines(const QString& helpText) const = 0;

    virtual std::unique_ptr<ConverterPageLines> followPageLines() const = 0;
    // Why it failed, from the first and last lines of its error output.
    virtual ConverterReason reasonFromErrorOutput(const QStringList& lines) const = 0;

    // Adds what the converter should run with to the environment it inherits.
    virtual void adjustEnvironment(QProcessEnvironment& environment) const = 0;
    // True when a converter started now gets large memory pages (see ConverterThreads.h).
    virtual bool getsLargePages() const = 0;
};

// pdf2djvu's profile (see the pdf2djvu folder); lives as long as the program.
const ConverterProfile& pdf2djvuProfile();
