// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CommandLine.h"

#include <QStringList>

// The program's command line with these arguments, on a machine of 4 processors whose
// program folder is /opt/tessarine.
inline ParsedCommandLine parse(const QStringList& arguments) {
    return parseCommandLine(QStringList{QStringLiteral("tessarine-studio")} + arguments, 4,
                            QStringLiteral("/opt/tessarine"));
}
