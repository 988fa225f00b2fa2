// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/AppendFile.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <unordered_map>

// Whether the report of a command-line run (--report FILE) may be written where the user
// asked: never into a source of the run, never into an output it may write, and never into
// an output folder under a name that a result of the run may take ("a.djvu", "a (3).djvu")
// or that its unfinished outputs take (".tessarine-....part"). Appending JSON lines there
// would damage a source or a finished result, or put a file where a result is to go.
//
// Who else can name or write the path: the user by mistake (the report given the name of a
// source or an output, or an output folder given as the report's folder), other runs of the
// program (shards writing their results into the same folder), other users and machines on
// a shared folder (who may put a link where the report is to go). So:
// - a symbolic link is followed to the end of its chain, also when it leads nowhere yet
//   (a dangling link into the output folder counts as that name in that folder);
// - a hard link to a source or an output is the same file: existing files are compared by
//   their identity (device and inode), not by path; folders too (a link to the output
//   folder is the output folder);
// - a path replaced between the check and the open is caught by checking again what was
//   opened (problemWithOpened); a FIFO, device or folder never opens (see ResultLog).
//
//     ReportPathCheck check(sources, wantedOutputs, plannedOutputs);
//     QString problem = check.problemWith(path);
//     ... open the report, then:
//     problem = check.problemWithOpened(path, fd);
class ReportPathCheck {
public:
    // sources: every source of the batch; wantedOutputs: the output each of them wants
    // (over the whole batch, whichever shard runs: their names and numbered variants are
    // the names the run may claim); plannedOutputs: the outputs this run converts to or
    // skips as up to date.
    ReportPathCheck(const QStringList& sources, const QStringList& wantedOutputs,
                    const QStringList& plannedOutputs);

    // Empty when the report may be written at `reportPath`; otherwise why not, as the end of
    // a sentence that begins with the report's name ("is a source of the run (/g/a.pdf)").
    QString problemWith(const QString& reportPath) const;

    // The same for the file opened at `reportPath` as `fd`, which must be what the path leads
    // to now.
    QString problemWithOpened(const QString& reportPath, int fd) const;

private:
    struct NameRule {
        FileIdentity folder;
        QString folderText;
        QStringList wantedNames;  // "a.djvu": "a.djvu" and "a (N).djvu" may be claimed
    };

    QString problemWithIdentity(const FileIdentity& id) const;
    QString problemWithName(const QString& resolvedTarget) const;

    std::unordered_map<FileIdentity, QString, FolderIdentityHash> sources_;
    std::unordered_map<FileIdentity, QString, FolderIdentityHash> outputs_;
    QHash<QString, QString> missingSources_;  // resolved path -> source as given
    QList<NameRule> rules_;
};

// True when `name` is a name a result wanting `wantedName` may take: the name itself or a
// numbered variant ("a.djvu", "a (2).djvu"), or an unfinished output of the program.
bool mayBeClaimedAs(const QString& name, const QString& wantedName);

// The path a chain of symbolic links ends at, also when its end does not exist, with "."
// and ".." and the links in its folders resolved.
QString linkChainTarget(const QString& path);

class ResultLog;

// Opens the report at `reportPath` when `check` allows it before and after the open; else
// leaves the log closed and returns the sentence that tells why ("The report /g/a.pdf is a
// source of the run (/g/a.pdf); choose another file for --report.").
QString openCheckedReport(ResultLog& log, const QString& reportPath, const ReportPathCheck& check);
