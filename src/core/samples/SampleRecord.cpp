// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/samples/SampleRecord.h"

#include "core/paths/PathHelpers.h"
#include "core/report/ErrorReport.h"
#include "core/report/ReportSteps.h"
#include "core/samples/Scramble.h"
#include "core/scan/FileTests.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "platform/FileSystem.h"

namespace {

// The snapshot is stored scrambled; scrambleText turns each UTF-8 byte into one character, so an
// empty stored text means an empty plain record.
const QString& kSnapshotKey = SettingsKey::SampleSnapshot;

bool needsRecording(const SampleRecord& record) {
    if (record.settings.read(kSnapshotKey, QString()).isEmpty()) {
        return true;
    }
    // One recorded file that still exists is enough to keep the record, even when others have gone
    // or new samples have been added.
    for (const QString& path : recordedSamplePaths(record)) {
        if (record.fs.pathExists(path)) {
            return false;
        }
    }
    // Every recorded file is gone (the program was moved, say): take the folder again, but
    // only when there is something to record.
    return !listFolderFiles(samplesFolder(record.programFolder), QStringLiteral("*.*"), record.fs)
                .isEmpty();
}

}  // namespace

QStringList recordedSamplePaths(const SampleRecord& record) {
    const QString plain =
        unscrambleText(record.settings.read(kSnapshotKey, QString()), kSampleKey, record.yield);
    // The check is needed because splitting an empty text would give a list holding one empty
    // path.
    return plain.isEmpty() ? QStringList() : plain.split(u'|');
}

QString samplesFolder(const QString& programFolder) {
    return programFolder + pathSeparator() + QStringLiteral("Samples");
}

void storeSampleList(const SampleRecord& record) {
    const QString folder = samplesFolder(record.programFolder);
    const QStringList names = listFolderFiles(folder, QStringLiteral("*.*"), record.fs);
    QString plain;
    // With files a.txt and b.txt the loop builds "<folder>/a.txt|<folder>/b.txt|", and chop drops
    // the last bar; with no files chop does nothing and the empty text is stored.
    for (const QString& name : names) {
        plain += folder + pathSeparator() + name + u'|';
    }
    plain.chop(1);
    record.settings.write(kSnapshotKey, scrambleText(plain, kSampleKey, record.yield));
}

void recordSamplesAtStartUp(const SampleRecord& record, ReportingProcedure& startUp) {
    // The second line runs the same test after the first step, so it sees what that step stored.
    for (const StartUpStep line : {StartUpStep::RecordSamples, StartUpStep::RecordSamplesAgain}) {
        if (startUp.test(line, [&] { return needsRecording(record); })) {
            startUp.step(line, [&] { storeSampleList(record); });
        }
    }
}
