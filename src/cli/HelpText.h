// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QCommandLineParser;

// What --help prints: the usage line and the options first (as the parser lists those of
// the option table), then how a conversion works, its report and its exit status, and an
// example. The manual page is made from this text (tools/manpage).
QString helpText(const QCommandLineParser& parser);
