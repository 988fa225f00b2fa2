// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QSet>
#include <QString>

// The output files that the rows of one run have taken, in list order. A row whose output
// an earlier row of the same run has already taken is given "name (2).djvu", "name (3).djvu"
// and so on instead. The run's own sources are reserved first, so that no row's result ever
// replaces a file that another row converts (or refuses to). Files left by earlier runs are
// not avoided; they are replaced.
//
// Rows that name the same source file (after resolving links) with the same wanted output
// share one output: the later row is handed the earlier row's output rather than a numbered
// one, and once the earlier row is converted the later one need not be.
class OutputClaims {
public:
    // Takes the wanted path, or the first free numbered variant of it, and returns it.
    QString claim(const QString& wantedPath);
    // Keeps the path from being given to any output (a source of the run).
    void reserve(const QString& path);
    bool isClaimed(const QString& path) const;

    // The output of a row converting `source` to `wantedPath`: the output of an earlier row
    // with the same source and wanted output (*repeated is then set when given), otherwise
    // as claim(). A wanted output that is the source itself is returned as it is and takes
    // no name (that row fails before its converter runs). Every output of a run is claimed
    // here, in list order, whether or not its row is converted now.
    QString claimFor(const QString& source, const QString& wantedPath, bool* repeated = nullptr);

    int size() const { return static_cast<int>(taken_.size()); }
    void clear();

private:
    QSet<QString> taken_;
    QHash<QString, QString> outputOfRow_;  // source and wanted output -> claimed output
};
