// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// The converter's command line as shown to the user: the quoted converter path, a blank,
// "-o ", the quoted output path, a blank and the quoted source path. With threads (more than
// 0) "-j N " stands before "-o", and after it the user's converter options, each followed by
// a blank (quoted when it holds a blank). It is for display only; the converter is started
// with converterArguments().
QString commandLineText(const QString& converter, const QString& output, const QString& source,
                        int threads = 0, const QStringList& options = {});

// The arguments handed to the converter, one entry per argument: "-j" and the thread count
// when threads is more than 0, the user's converter options as they are (see
// ConverterOptions.h), "-o", the output path, "--" (so that a source whose name begins with
// "-" is never read as an option) and the source path.
QStringList converterArguments(const QString& output, const QString& source, int threads = 0,
                               const QStringList& options = {});
