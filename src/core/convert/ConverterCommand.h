#pragma once

#include <QString>
#include <QStringList>

// The converter's command line as shown to the user: the quoted converter path, a blank,
// "-o ", the quoted output path, a blank and the quoted source path. It is for display
// only; the converter is started with converterArguments().
QString commandLineText(const QString& converter, const QString& output, const QString& source);

// The arguments handed to the converter, one entry per argument: "-o", the output path,
// "--" (so that a source whose name begins with "-" is never read as an option) and the
// source path.
QStringList converterArguments(const QString& output, const QString& source);
