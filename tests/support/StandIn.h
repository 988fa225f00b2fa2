// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "support/ProgramRun.h"

#include <QList>
#include <QString>
#include <QStringList>

// A stand-in pdf2djvu in a program folder of its own, handed over with --program-folder
// (arguments() gives "--convert --program-folder <folder> --output-dir <out>"). Every start
// appends its source's file name to "started". Sources named "slow..." note the converter's
// process id, start a helper, note TMPDIR, begin their output and wait; "hold..." wait until
// a file "go" lies beside the script; all others get a small complete one-page DjVu file at
// once, whose last four bytes are $TAG ("none" without it), so that runs can be told apart.
class StandIn : public e2e::FakeProgramFolder {
public:
    StandIn();

    // Waits (handling events) until the converter has begun the source ("slow..." and
    // "hold..." names only).
    bool waitUntilStarted(const QString& source) const;
    // The file names of the sources the converter was started for, in order.
    QStringList started() const;
    bool anyStarted() const;
    // The process ids of the "slow..." converters and of their helpers.
    QList<qint64> processIds() const;
    // The TMPDIR each "slow..." converter saw.
    QStringList tempFolders() const;
};
