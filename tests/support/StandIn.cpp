// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/StandIn.h"

#include <QFileInfo>

// $4 is the source and $2 the output; for "slow.pdf" the script notes $$ and the background
// sleep's $! in pids, then waits on that sleep for 60 s unless signalled. Both slow and hold
// sources fall through esac afterwards and still get the full output. '%-4.4s' pads or cuts TAG to
// four characters: "ab" gives "ab  ", "abcdef" gives "abcd".
StandIn::StandIn()
    : FakeProgramFolder(
          QStringLiteral("name=\"$(basename \"$4\")\"\n"
                         "echo \"$name\" >> \"$HERE/started\"\n"
                         "case \"$name\" in\n"
                         "  slow*) echo $$ >> \"$HERE/pids\"\n"
                         "         printf '%s\\n' \"$TMPDIR\" >> \"$HERE/tmpdirs\"\n"
                         "         sleep 60 & echo $! >> \"$HERE/pids\"\n"
                         "         printf 'AT&TFORM' > \"$2\"\n"
                         "         touch \"$HERE/started-$name\"\n"
                         "         wait ;;\n"
                         "  hold*) touch \"$HERE/started-$name\"\n"
                         "         while [ ! -e \"$HERE/go\" ]; do sleep 0.02; done ;;\n"
                         "esac\n"
                         // A one-page DjVu file whose last bytes tell the runs apart.
                         "printf 'AT&TFORM\\000\\000\\000\\042DJVUINFO\\000\\000\\000\\012"
                         "\\000\\001\\000\\001\\030\\000\\054\\001\\026\\001"
                         "TAG \\000\\000\\000\\004' > \"$2\"\n"
                         "printf '%-4.4s' \"${TAG:-none}\" >> \"$2\"\n")) {}

bool StandIn::waitUntilStarted(const QString& source) const {
    // `source` is a file name, matching the basename of $4 that the script used in
    // "started-$name".
    return waitForFile(QStringLiteral("started-") + source);
}

QStringList StandIn::started() const {
    return lines(QStringLiteral("started"));
}

bool StandIn::anyStarted() const {
    // Checks that the file exists, so it does not depend on reading any line.
    return QFileInfo::exists(file(QStringLiteral("started")));
}

QList<qint64> StandIn::processIds() const {
    QList<qint64> ids;
    // Blank lines are skipped; each slow start adds two ids, the converter's and its helper's.
    for (const QString& line : lines(QStringLiteral("pids"))) {
        if (!line.trimmed().isEmpty()) {
            ids << line.trimmed().toLongLong();
        }
    }
    return ids;
}

QStringList StandIn::tempFolders() const {
    return lines(QStringLiteral("tmpdirs"));
}
