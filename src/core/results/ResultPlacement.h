// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class OutputClaims;

// Where a converter writes and how its result takes the output's place.
//
// Who else writes here: the output folder may be shared with other users, other runs of
// this program (on this or other machines) and other programs; the user may change it
// meanwhile. So the converter writes into a new file that only this call created (never an
// existing one, never through a link: O_EXCL), and the result is moved onto the output
// name in the same folder, replacing only an output that was there when the run claimed
// the name; a file that has appeared there since (a link, a FIFO, another program's
// result) stays, and the result takes the next free numbered name instead. The move itself
// never replaces a name that appears at that very moment (see FileReplace.h).

// A new, empty file in `folder` for the converter to write into.
struct UnfinishedOutput {
    QString path;                   // empty when none could be created
    QString reason;                 // why not, for the user
    bool shortOfResources = false;  // the system lacked file descriptors; may work later
};
UnfinishedOutput createUnfinishedOutput(const QString& folder);

// The outcome of placing a result.
struct ResultPlacement {
    bool placed = false;
    QString output;  // the name it took (or would have taken)
    QString reason;  // why it was not placed, for the user
};

// Moves `unfinished` onto `output`, replacing a file there only when `replaceExisting`
// (it was there when the name was claimed); a name taken meanwhile makes it take the next
// free variant of `wanted` from `claims`.
ResultPlacement placeResult(const QString& unfinished, const QString& output, bool replaceExisting,
                            const QString& wanted, OutputClaims& claims);
