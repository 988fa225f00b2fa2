// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/documents/DocumentService.h"

#include <QObject>
#include <QString>

#include <memory>

class ReaderChild;

// Checks the files the converter wrote before they count as results, one at a time, in a
// reading child of its own (see ReaderChild and DocumentService.h): the structure of the
// whole file (see DjvuFileCheck.h), then DjVuLibre reads every page's information. A result
// is written from an untrusted document, so it is read only there, under a memory limit that
// grows with its size and a time limit of kCountTimeLimitMs and a second for each 10 MB;
// a check that runs out of either, or whose child crashes or cannot be started (the reading
// says why then), answers that the file could not be read: never that it is sound. The
// checks of results never wait behind the counts of sources, which have a child of their
// own. Destroying the checker ends the child at once. Used on the thread that made it.
//
//     ResultChecker checker;
//     connect(&checker, &ResultChecker::checked, ...);   // (path, reading)
//     checker.check(unfinishedResult);
//
// Who else can write here: the file checked is an unfinished result of this run in the
// output folder, which other users or runs may be able to write; the child opens it once,
// without waiting, and reads every byte from that open file, so the answer is about the bytes
// it read. The record of the result's hash, taken after the check, covers what follows.
class ResultChecker : public QObject {
    Q_OBJECT
public:
    explicit ResultChecker(QObject* parent = nullptr);
    ~ResultChecker() override;

    ResultChecker(const ResultChecker&) = delete;
    ResultChecker& operator=(const ResultChecker&) = delete;

    // Queues the file; checked() follows for it, never before this returns.
    void check(const QString& written);

    // The program started as the reading child: by default the document reader.
    void setCheckingProgram(const QString& program);

signals:
    void checked(const QString& written, const ResultReading& reading);

private:
    std::unique_ptr<ReaderChild> child_;
};
