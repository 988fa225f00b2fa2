// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/results/ScratchFiles.h"

#include "core/paths/PathIdentity.h"
#include "platform/ProcessControl.h"
#include "platform/TreeRemoval.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>

namespace {

// The leading dot hides scratch files on Unix; both prefixes must match the patterns in
// scratchOwner, or stale entries are never found.
const QString kFilePrefix = QStringLiteral(".tessarine-");
const QString kFolderPrefix = QStringLiteral("tessarine-run-");

// Function-local statics are built on first use; the one lock guards the one set shared by every
// caller.
QMutex& cleanedLock() {
    static QMutex lock;
    return lock;
}

QSet<QString>& cleanedFolders() {
    static QSet<QString> folders;
    return folders;
}

// True the first time it is asked for a folder.
bool firstVisit(const QString& folder) {
    // The test and the insert happen under one lock, so only one caller ever gets true for a given
    // folder.
    const QMutexLocker locker(&cleanedLock());
    if (cleanedFolders().contains(folder)) {
        return false;
    }
    cleanedFolders().insert(folder);
    return true;
}

qint64 ownPid() {
    return QCoreApplication::applicationPid();
}

const QString& hostTag() {
    // The tag is computed once per process and reused in every name.
    static const QString tag =
        scratchHostTag(QSysInfo::machineHostName(), QSysInfo::machineUniqueId());
    return tag;
}

// "<pid>-<host>-", the owner's part of a name.
QString ownerTag() {
    return QString::number(ownPid()) + QLatin1Char('-') + hostTag() + QLatin1Char('-');
}

bool isStale(const QString& name) {
    QString host;
    const qint64 owner = scratchOwner(name, &host);
    // Stale only when the name parses to a positive pid, was made on this host, is not this
    // process, and that pid no longer runs; entries of other hosts are never removed, since their
    // pids say nothing here.
    return owner > 0 && host == hostTag() && owner != ownPid() && !isProcessRunning(owner);
}

// True when the entry is gone with all below it; what was left alone (another user's, a
// mount point) or refused stays, to be tried again by a later run.
bool wasRemoved(const Outcome<tree_removal::Removal>& removal) {
    return removal.ok() && removal->removed();
}

}  // namespace

QString scratchFileName() {
    // The table holds 36 characters, and bounded(36) picks an index from 0 to 35, so the closing
    // null is never picked.
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString name = kFilePrefix + ownerTag();
    for (int i = 0; i < 8; ++i) {
        name += QLatin1Char(letters[QRandomGenerator::global()->bounded(36)]);
    }
    // Example: pid 1234 gives ".tessarine-1234-", then the 16-digit host tag and a dash, then 8
    // random characters and ".part".
    return name + QStringLiteral(".part");
}

QString scratchFolderTemplate() {
    // The six X's stand where the folder pattern in scratchOwner expects six letters or digits.
    return QDir::tempPath() + QLatin1Char('/') + kFolderPrefix + ownerTag() +
           QStringLiteral("XXXXXX");
}

QString scratchHostTag(const QString& hostName, const QByteArray& machineId) {
    // Host names are not case-sensitive; the machine id tells apart machines that share a
    // name (and is empty where there is none).
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // The lower-cased name and the newline before the machine id make "Box" and "box" one host,
    // while name and id cannot run together.
    hash.addData(hostName.toLower().toUtf8());
    hash.addData(QByteArrayView("\n", 1));
    hash.addData(machineId);
    // The first 16 hex digits are kept, lower case, which the [a-z0-9]* part of both patterns
    // accepts.
    return QString::fromLatin1(hash.result().toHex().left(16));
}

qint64 scratchOwner(const QString& name, QString* host) {
    // A pid has at most 18 digits, so toLongLong never overflows: the largest, 999999999999999999,
    // is below the qint64 limit of about 9.2e18.
    static const QRegularExpression file(
        QStringLiteral("^\\.tessarine-(\\d{1,18})-([a-z0-9]*)-[a-z0-9]{8}\\.part$"));
    static const QRegularExpression folder(
        QStringLiteral("^tessarine-run-(\\d{1,18})-([a-z0-9]*)-[A-Za-z0-9]{6}$"));
    // The file form is tried first, then the folder form, so isStale works on names of both kinds.
    QRegularExpressionMatch match = file.match(name);
    if (!match.hasMatch()) {
        match = folder.match(name);
    }
    // Any other name gives 0, which isStale never counts as stale; so does a pid written as "0".
    if (!match.hasMatch()) {
        return 0;
    }
    if (host) {
        *host = match.captured(2);
    }
    return match.captured(1).toLongLong();
}

int removeStaleScratchFiles(const QString& folder) {
    // The resolved path is the key, so two spellings of one folder share one sweep.
    if (!firstVisit(resolvedPath(folder))) {
        return 0;
    }
    int removed = 0;
    // The wildcard only narrows the list; isStale still checks each whole name. Hidden is needed
    // because the names start with a dot.
    const QStringList names = QDir(folder).entryList(
        {kFilePrefix + QStringLiteral("*.part")}, QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        // Removal is tried only for stale names, and a name counts only when it went with all
        // below it.
        if (isStale(name) && wasRemoved(tree_removal::removeOwnedFile(folder, name))) {
            ++removed;
        }
    }
    return removed;
}

int removeStaleScratchFolders() {
    const QString temp = QDir::tempPath();
    // The "temp:" prefix keeps the temp folder's key apart from output folder keys in the same
    // set.
    if (!firstVisit(QStringLiteral("temp:") + temp)) {
        return 0;
    }
    int removed = 0;
    const QStringList names = QDir(temp).entryList({kFolderPrefix + QLatin1Char('*')},
                                                   QDir::AllEntries | QDir::Hidden | QDir::System);
    for (const QString& name : names) {
        if (isStale(name) && wasRemoved(tree_removal::removeOwnedTree(temp, name))) {
            ++removed;
        }
    }
    return removed;
}

// After this, the next call for any folder sweeps it again.
void forgetCleanedFolders() {
    const QMutexLocker locker(&cleanedLock());
    cleanedFolders().clear();
}
