// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>

// The document reader's side of DocumentService.h: answers the requests read from `in` on
// `out`, one line each, until `in` ends; returns the exit status (1 when `out` fails: the
// program that asked has gone). Before each request it limits the process's own address
// space, so it belongs in the reader program alone (ReaderMain.cpp), which is the only one
// to link it and the PDF and DjVu libraries it calls (the library tessarine_reading).
int runDocumentService(std::FILE* in, std::FILE* out);
