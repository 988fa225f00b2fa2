// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ocr/TesseractProfile.h"

#include <QString>

// Whether Tesseract can recognise `languages` ("eng", "deu+eng"): asks the program for the
// languages it has installed ("tesseract --list-langs", a process of its own with a time
// limit, never a shell) and waits for its answer. Empty when it can; otherwise why not, for
// the user, naming the Debian packages to install: Tesseract missing or not answering, or a
// language missing. `tesseract` is a program name looked for on the PATH, or a path.
QString ocrLanguageProblem(const QString& languages, const QString& tesseract = tesseractProgram());
