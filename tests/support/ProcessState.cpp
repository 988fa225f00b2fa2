// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ProcessState.h"

#include <QFile>
#include <QProcess>
#include <QString>

namespace fake {

// A pid of zero or less, or no /proc entry for it, means not alive.
bool processAlive(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    // "pid (name) state ...": the name may hold spaces and parentheses, the state follows
    // the last ')'.
    const QByteArray text = stat.readAll();
    // Searching from the end skips any ')' inside the name: for "42 (a) b) S 1" close is 8, and
    // the state letter 'S' sits at 10, past the space; 'Z' marks a zombie.
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 && text[close + 2] != 'Z';
}

bool processCatches(qint64 pid, int signalNumber) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // Signal numbers 1 to 64 map to bits 0 to 63 of the 64-bit caught mask.
    if (pid <= 0 || signalNumber < 1 || signalNumber > 64 || !status.open(QIODevice::ReadOnly)) {
        return false;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("SigCgt:")) {
            bool ok = false;
            // The mask after "SigCgt:" is hexadecimal: SIGTERM (15) is bit 14, so a mask of 4000
            // answers true; only the first SigCgt line is read.
            const quint64 caught = line.mid(7).trimmed().toULongLong(&ok, 16);
            return ok && (caught >> (signalNumber - 1) & 1) != 0;
        }
    }
    return false;
}

bool runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // A tool that cannot be started, is still running after 30 s, crashes or exits non-zero all
    // count as failure.
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
           process.exitCode() == 0;
}

}  // namespace fake
