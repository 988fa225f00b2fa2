// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Outcome.h"

#include <QByteArray>
#include <QString>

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
//   binds each record to the result's size and modification time.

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
