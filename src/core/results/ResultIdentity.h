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
// and modification time, the converter options, and the result's own size, modification
// time and SHA-256 hash, taken from the unfinished result after it passed the whole check
// (structure and DjVuLibre's page count; no other result is ever recorded) and before it
// is moved in place. It travels as an extended attribute of the result where the file
// system keeps them (set on the unfinished output before it is moved, so that both arrive
// at once), and otherwise as a record file in the output folder's hidden folder, which
// also names the result (see platform/ResultRecords.h for who else can write there).
//
// Who else can write here, and what is kept: an output folder may be shared with other
// users (mode 1777, a group folder), other machines (NFS, possibly without attributes),
// other runs of this program and the user's own tools. A result is kept only when
// - it is a regular file, opened without following a link or waiting on a FIFO, and every
//   fact below comes from that one opened file, whatever happens to its name meanwhile;
// - it belongs to the user and no other user may write it (whoever may write a file may set
//   its attributes): another user's file with a forged record is passed over, and the
//   result takes the next free name, as for another source's result;
// - its record belongs to the user (an attribute of the user's own file, or a record file
//   of the user's own) and names this source as it is now, with these options;
// - its size, time and hash match the record: a replaced or damaged file, whatever its
//   size and time, is converted again. Records of earlier versions hold no hash: their
//   results are converted again once, and then carry one.
// A symlink, FIFO, device or mount point in place of a result is no regular file of the
// user's own and is never kept. A result replaced after the check is not used by the run:
// it is only left where it is.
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
    QByteArray outputSha256;  // hex digits; empty in the records of earlier versions
    QString outputName;       // the result's file name; only in record files
};

// One compact JSON object; decodeResultOrigin() refuses anything else.
QByteArray encodeResultOrigin(const ResultOrigin& origin);
std::optional<ResultOrigin> decodeResultOrigin(const QByteArray& data);

// The record of a finished, not yet moved result (recordOnUnfinishedResult).
struct UnfinishedRecord {
    ResultOrigin origin;
    bool onFile = false;  // on the file as an attribute; otherwise recordMovedResult writes it
};

// Records `source` on the finished, not yet moved result `unfinishedOutput`, with the hash
// of its bytes as they are now. onFile is false when the record must follow as a record file
// once the result has its final name (recordMovedResult).
UnfinishedRecord recordOnUnfinishedResult(const QString& unfinishedOutput,
                                          const SourceIdentity& source);
// The record file of a result whose file system keeps no attributes. False when it could not
// be written (the result then counts as unproven in a later run, and is converted again).
bool recordMovedResult(const QString& output, const UnfinishedRecord& record);

// Removes the record files of `folder`'s hidden folder whose result is gone (a result deleted
// or moved on a file system without attributes), at the end of a run that wrote there.
// Returns how many were removed. Who else can write here: the hidden folder of a shared
// output folder may be another user's, and its records may be written at this moment by
// another run (a shard, another machine). Only a hidden folder of the user's own is
// touched, opened relative to `folder` without following a link (a link in its place, or in
// place of a record, is left alone; a FIFO is never opened); only records of the user's own
// whose content names their result (the name their file name is made from) are judged, and
// one is removed only when no entry of that name, of any kind, is in `folder`. A result that
// another run moves in place between that look and the removal loses its record and is
// converted again by a later run: time lost, never a wrong result kept.
int removeOrphanRecords(const QString& folder);

enum class ExistingResult {
    None,            // no file of that name
    UpToDate,        // made from this source, as it is now, with these options, unchanged
    Unproven,        // there is no trustworthy record of what it was made from
    Changed,         // the result was replaced or edited after it was made
    OtherSource,     // made from another source: that name belongs to another file
    SourceChanged,   // made from this source, which has changed since
    OptionsChanged,  // made from this source with other converter options
    OtherOwner,      // another user's file, or one others may write: that name is theirs
};

struct ResultCheck {
    ExistingResult state = ExistingResult::None;
    QString reason;  // why the file is converted again; empty for None and UpToDate
};

// What the file at `output` is to a source of identity `source`. Only the record decides;
// whether the result is a sound DjVu document is for the caller to check.
ResultCheck checkExistingResult(const QString& output, const SourceIdentity& source);
