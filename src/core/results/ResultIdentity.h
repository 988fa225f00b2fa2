// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// What a result was made from, recorded with the result when it is made, so that a later
// run can prove that an existing output is this source's result before it leaves the
// output alone (--skip-existing). A name alone proves nothing: after a.pdf of an earlier
// folder is deleted, b.pdf of another folder plans the name a's result has; a file copied
// with its old date (cp -p, rsync -a) may be older than a result made from another file.
//
// The record holds the source's path below the folder named on the command line, its size
// and modification time, the converter options, and the result's own size and modification
// time (so that a result replaced or edited since is not taken for the recorded one). It
// travels as an extended attribute of the result where the file system keeps them (set on
// the unfinished output before it is moved in place, so that both arrive at once), and
// otherwise as a record file in the output folder's hidden folder (see
// platform/ResultRecords.h for who else can write there and how each case is handled).

struct SourceIdentity {
    QString relativePath;  // below the folder named on the command line, "/" separators
    qint64 bytes = -1;
    qint64 modifiedMs = 0;  // milliseconds since the epoch
    QStringList converterOptions;

    bool operator==(const SourceIdentity& other) const;
};

// The identity of `source` as it is now; bytes stays -1 when the file cannot be read.
SourceIdentity identityOfSource(const QString& source, const QString& relativePath,
                                const QStringList& converterOptions = {});

struct ResultOrigin {
    SourceIdentity source;
    qint64 outputBytes = -1;
    qint64 outputModifiedMs = 0;
};

// One compact JSON object; decodeResultOrigin() refuses anything else.
QByteArray encodeResultOrigin(const ResultOrigin& origin);
std::optional<ResultOrigin> decodeResultOrigin(const QByteArray& data);

// Records `source` on the finished, not yet moved result `unfinishedOutput`. True when the
// record is on the file itself; false when it must follow as a record file once the result
// has its final name (recordMovedResult).
bool recordOnUnfinishedResult(const QString& unfinishedOutput, const SourceIdentity& source);
// The record file of a result whose file system keeps no attributes. False when it could not
// be written (the result then counts as unproven in a later run, and is converted again).
bool recordMovedResult(const QString& output, const SourceIdentity& source);

enum class ExistingResult {
    None,            // no file of that name
    UpToDate,        // made from this source, as it is now, with these options, unchanged
    Unproven,        // there is no trustworthy record of what it was made from
    Changed,         // the result was replaced or edited after it was made
    OtherSource,     // made from another source: that name belongs to another file
    SourceChanged,   // made from this source, which has changed since
    OptionsChanged,  // made from this source with other converter options
};

struct ResultCheck {
    ExistingResult state = ExistingResult::None;
    QString reason;  // why the file is converted again; empty for None and UpToDate
};

// What the file at `output` is to a source of identity `source`. Only the record decides;
// whether the result is a sound DjVu document is for the caller to check.
ResultCheck checkExistingResult(const QString& output, const SourceIdentity& source);
