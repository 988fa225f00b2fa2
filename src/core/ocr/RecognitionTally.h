// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

// What the text recognition of one result did, for the report and the summary.
struct RecognitionTally {
    int recognisedPages = 0;  // pages that got their text from recognition
    int pagesWithText = 0;    // pages that had text already and were left as they were
    QList<int> failedPages;   // pages (from 1) whose recognition failed: they have no text
    // Why the first page failed, or why nothing could be recognised at all (the pages could
    // not be read, the text could not be added); empty when all went well.
    QString reason;

    bool hasFailures() const { return !failedPages.isEmpty() || !reason.isEmpty(); }
};
