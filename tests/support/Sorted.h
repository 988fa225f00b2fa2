// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

// The list in ascending order (case-sensitive, by UTF-16 code units), for comparing
// listings whose order the system picks.
inline QStringList sorted(QStringList list) {
    list.sort();
    return list;
}
