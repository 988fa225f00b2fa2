// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Where the converter pdf2djvu is taken from: the copy that ships in the program's folder
// ("pdf2djvu/pdf2djvu", on Windows "pdf2djvu\pdf2djvu.exe") when it is there, otherwise
// the one found on the PATH.

// The path of the shipped copy in the given program folder, in native separators.
QString bundledConverterPath(const QString& programFolder);

// The converter to run; empty when there is none.
QString findConverter(const QString& programFolder);

// A message for the user that says where the converter was looked for and how to get it.
QString converterNotFoundText(const QString& programFolder);
