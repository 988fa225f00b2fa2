// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/ResultPlacement.h"

#include "core/results/OutputClaims.h"
#include "core/results/ScratchFiles.h"
#include "platform/FileReplace.h"
#include "platform/ProcessControl.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// This limit bounds both the random scratch names tried in createUnfinishedOutput and the numbered
// names tried in placeResult.
constexpr int kNameAttempts = 100;

}  // namespace

UnfinishedOutput createUnfinishedOutput(const QString& folder) {
    // Stale scratch files are swept before a new one is made; the sweep acts only on the first
    // visit to a folder in this process.
    removeStaleScratchFiles(folder);
    QString error;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString path = QDir::toNativeSeparators(QDir(folder).filePath(scratchFileName()));
        QFile file(path);
        // NewOnly fails when anything already has that name, so an existing file or link is never
        // opened or written.
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            file.close();
            return UnfinishedOutput{path, QString(), false};
        }
        error = file.errorString();
        if (!QFileInfo::exists(path)) {
            break;  // not a name clash: the folder itself refuses
        }
    }
    // A non-empty shortage message replaces the open error and marks the failure as one that may
    // pass later.
    const QString shortage = descriptorShortage();
    return UnfinishedOutput{
        QString(),
        QStringLiteral("cannot create a file in the output folder %1: %2")
            .arg(QDir::toNativeSeparators(folder), shortage.isEmpty() ? error : shortage),
        !shortage.isEmpty()};
}

ResultPlacement placeResult(const QString& unfinished, const QString& output, bool replaceExisting,
                            const QString& wanted, OutputClaims& claims) {
    ResultPlacement placement{false, output, QString()};
    // Only the first move may replace; after a clash, numbered names never replace.
    bool replace = replaceExisting;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const Outcome<void> moved = moveFile(unfinished, placement.output, replace);
        if (moved.ok()) {
            placement.placed = true;
            return placement;
        }
        // Any failure but a name clash ends the placement at once, naming the output that was
        // tried.
        if (!moved.failedWith(SystemError::AlreadyExists)) {
            placement.reason =
                QStringLiteral("the result could not be saved as %1: %2")
                    .arg(QDir::toNativeSeparators(placement.output), moved.failure().reason);
            return placement;
        }
        // Each claim is recorded in claims even when the move then clashes again, so the next
        // attempt gets the next number: "book.djvu", then "book (2).djvu", then "book (3).djvu".
        placement.output = claims.claim(wanted);
        replace = false;
    }
    // After 100 clashes the reason names the last name tried.
    placement.reason = QStringLiteral("the result could not be saved: every name up to %1 is taken")
                           .arg(QDir::toNativeSeparators(placement.output));
    return placement;
}
