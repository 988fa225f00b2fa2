// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ProcessState.h"

#include <QFile>
#include <QString>

namespace fake {

bool processAlive(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly)) {
        return false;
    }
    // "pid (name) state ...": the name may hold spaces and parentheses, the state follows
    // the last ')'.
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.size() > close + 2 && text[close + 2] != 'Z';
}

}  // namespace fake
