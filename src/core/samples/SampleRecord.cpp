#include "core/samples/SampleRecord.h"

#include "core/report/ErrorReport.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "core/paths/PathHelpers.h"
#include "core/scan/FileTests.h"
#include "platform/FileSystem.h"
#include "core/samples/Scramble.h"

namespace {

const QString& kSnapshotKey = SettingsKey::SampleSnapshot;

bool needsRecording(const SampleRecord& record) {
    if (record.settings.read(kSnapshotKey, QString()).isEmpty()) {
        return true;
    }
    for (const QString& path : recordedSamplePaths(record)) {
        if (record.fs.pathExists(path)) {
            return false;
        }
    }
    // Every recorded file is gone (the program was moved, say): take the folder again, but
    // only when there is something to record.
    return !ListFolderFiles(SamplesFolder(record.programFolder), QStringLiteral("*.*"), record.fs)
                .isEmpty();
}

}  // namespace

QStringList recordedSamplePaths(const SampleRecord& record) {
    const QString plain =
        UnscrambleText(record.settings.read(kSnapshotKey, QString()), kSampleKey, record.yield);
    return plain.isEmpty() ? QStringList() : plain.split(u'|');
}

QString SamplesFolder(const QString& programFolder) {
    return programFolder + pathSeparator() + QStringLiteral("Samples");
}

void StoreSampleList(const SampleRecord& record) {
    const QString folder = SamplesFolder(record.programFolder);
    const QStringList names = ListFolderFiles(folder, QStringLiteral("*.*"), record.fs);
    QString plain;
    for (const QString& name : names) {
        plain += folder + pathSeparator() + name + u'|';
    }
    plain.chop(1);
    record.settings.write(kSnapshotKey, ScrambleText(plain, kSampleKey, record.yield));
}

void RecordSamplesAtStartup(const SampleRecord& record, ReportingProcedure& formLoad) {
    for (int line : {108, 128}) {
        if (formLoad.test(line, [&] { return needsRecording(record); })) {
            formLoad.step(line, [&] { StoreSampleList(record); });
        }
    }
}

