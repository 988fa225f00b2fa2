// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What pdf2djvu's help text ("--help") offers.

// True when it offers the thread option ("-j" or "--jobs").
bool helpOffersThreads(const QString& helpText);

// True when it offers "-v" or "--verbose", the option that makes pdf2djvu tell its pages
// (see ConverterProgress.h).
bool helpOffersPageLines(const QString& helpText);
