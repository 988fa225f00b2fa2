// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/FileDescriptor.h"
#include "platform/Outcome.h"

#include <QByteArray>
#include <QString>

#include <functional>

// Small records that travel with a result file: an extended attribute on the file itself
// where the file system keeps them, and otherwise a file of its own in a hidden folder
// beside the results.
//
// Who else writes here: the output folder may be shared with other users (a group folder),
// other machines (NFS storage of a cluster, possibly without extended attributes), other
// runs of this program (shards converting into the same folder at the same time) and the
// user's own tools (cp, rsync, a file manager).
// - An attribute is written on the unfinished output, which this process created itself,
//   before that file is moved onto its final name, so a result and its attribute arrive
//   together. Copies made without attributes simply lose them; nothing stale is read.
// - Record files are written under a fresh name (O_CREAT | O_EXCL | O_NOFOLLOW) in the
//   hidden folder, which is opened relative to the output folder with O_NOFOLLOW, then
//   renamed over the record of the same result name: concurrent runs on other machines
//   never lose each other's records (each result has its own record file, and a rename is
//   atomic also on NFS), and a reader never sees half a record.
// - A symlink in place of the hidden folder or of a record, a FIFO, a device, a record
//   larger than kMaxRecordBytes or one owned by another user is never read (nor followed):
//   the result then counts as unproven and is converted again.
// - A result that is replaced between the check and the use is caught by the caller, who
//   binds each record to the result's size, modification time and a hash of its bytes.
// - A result is looked at through one opened file (StampedResult), never through a link and
//   never waiting on a FIFO: its owner, size, time, attribute and bytes all come from that one
//   file, so a name replaced meanwhile changes nothing. Only the user's own result, which no
//   other user may write, can be kept: in a shared folder (mode 1777, a group folder) anyone
//   may put a file of that name with a forged attribute, and anyone who may write a file may
//   set its attributes.
// - Records whose result is gone are removed only from a hidden folder of the user's own,
//   relative to the opened folder and without following links; a result that appears between
//   the look and the removal loses its record and is converted again by a later run, which
//   costs time but never keeps a wrong result.

// A record that is missing fails with NotFound; Unsupported when the file system keeps no
// extended attributes; NotTrusted when a record is there but is not trusted (a link, not a
// file, another owner, too big); any other failure with the system's reason.

constexpr int kMaxRecordBytes = 64 * 1024;

// The name of the hidden folder in an output folder.
QString recordFolderName();

// Extended attribute `name` (without the "user." prefix) of the file at `path`, never
// following a symlink.
Outcome<void> writeRecordAttribute(const QString& path, const QString& name,
                                   const QByteArray& value);
Outcome<QByteArray> readRecordAttribute(const QString& path, const QString& name);

// The record file `recordName` in the hidden folder of `outputFolder` (created when
// missing).
Outcome<void> writeRecordFile(const QString& outputFolder, const QString& recordName,
                              const QByteArray& value);
Outcome<QByteArray> readRecordFile(const QString& outputFolder, const QString& recordName);

// A result file opened for its check, without following a link in its place and without
// waiting (a FIFO, device or socket is refused).
class StampedResult {
public:
    explicit StampedResult(const QString& path);

    StampedResult(const StampedResult&) = delete;
    StampedResult& operator=(const StampedResult&) = delete;

    // True when a regular file was opened (a link in its place is never followed).
    bool isOpen() const { return file_.isOpen(); }
    // True when the file (or whatever is in its place, also when it cannot be opened) belongs
    // to another user, or others may write it: all users, or a group other than the user's
    // own (a shared group folder). False when nothing is there.
    bool othersMayWrite() const { return othersMayWrite_; }
    qint64 size() const { return size_; }
    qint64 modifiedMs() const { return modifiedMs_; }

    // The extended attribute `name` (without the "user." prefix) of the opened file.
    Outcome<QByteArray> readAttribute(const QString& name) const;
    // Reads up to `length` bytes at `offset`; the bytes read, or -1 on an error.
    qint64 readAt(qint64 offset, char* buffer, qint64 length) const {
        return file_.readAt(offset, buffer, length);
    }

private:
    FileDescriptor file_;
    bool othersMayWrite_ = false;
    qint64 size_ = -1;
    qint64 modifiedMs_ = 0;
};

// Removes each record file of the hidden folder of `outputFolder` whose result is gone.
// `resultNameOf` tells, from a record file's name and bytes, the name of its result in
// `outputFolder` (empty when the record does not tell; such a record stays). Only a hidden folder
// and records of the user's own are touched, relative to the opened folders, never following a
// link. Returns how many records were removed.
int removeRecordFilesWithoutResult(
    const QString& outputFolder,
    const std::function<QString(const QString& recordName, const QByteArray& record)>&
        resultNameOf);
