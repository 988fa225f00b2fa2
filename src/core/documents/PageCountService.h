// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <cstdio>
#include <optional>

// The page counts of sources, made in a child process of the program's own (see
// PageCounter): a document may make the PDF library take gigabytes (an object numbered in
// the tens of millions in a few hundred bytes) or minutes (a sparse file of a gigabyte),
// and only a process of its own can be held to a memory limit and ended at once.
//
// The child is the program itself, started with kCountPagesArgument. It limits its own
// address space to kCountMemoryLimit, then reads paths from its standard input, each ended
// by a NUL byte (a path may hold a line break), and answers each with one line: the number
// of pages, or "-" when they cannot be told. An allocation beyond the limit fails, and the
// library ends the child; the parent then takes the pages of that file as unknown.
//
// Who else can write here: the paths come from the program that started the child, over a
// pipe of its own; the files they name may be replaced meanwhile by anyone who can write
// there, which only changes the answer (see countPdfPages).

// The argument that makes the program a page counter; dispatched before anything else.
constexpr const char* kCountPagesArgument = "--count-pages";

// The address space a counting child may take, and the time one file may take. Measured
// with poppler 22 on Linux: the program (with the window's libraries mapped) takes 89 MB of
// address space before it reads a document; counting a PDF of 2,000 pages adds less than
// 1 MB, one of 20,000 pages 4 MB (0.1 s), and the same with its cross-reference table lost
// and rebuilt 4 MB (0.7 s). An object numbered 30,000,000 would take 1.2 GB. A sparse file
// of 1 GB took 79 s to be refused.
constexpr qint64 kCountMemoryLimit = qint64{512} * 1024 * 1024;
constexpr int kCountTimeLimitMs = 20 * 1000;

// True when the program's arguments ask for the page counter.
bool isPageCountServiceCall(int argc, char** argv);

// Runs the page counter until `in` ends; returns the exit status.
int runPageCountService(std::FILE* in, std::FILE* out);

// One answer line, and its reading: the pages, or nothing when unknown or not an answer.
QByteArray pageCountAnswer(std::optional<int> pages);
std::optional<int> readPageCountAnswer(const QByteArray& line);
