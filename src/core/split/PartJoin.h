// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/split/JoinCheck.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class RecognitionChild;

// Joins the page ranges of one document, each converted by pdf2djvu into a bundled DjVu file
// of its own (see core/converter/pdf2djvu/PartOptions.h), into one bundled document that is,
// for a reader, the one a whole conversion with the same options gives. Measured with
// pdf2djvu 0.9.18 and DjVuLibre 3.5.28: a plain "djvm -c" of the ranges keeps pages, text and
// links, but loses the outline and the page titles and turns each range's shared annotation
// (the metadata) into an ordinary included file, one per range. So the join:
// 1. reads each range's directory ("ls": page ids and titles) and the first range's
//    outline and metadata (djvused);
// 2. copies the first range, which holds the document's outline and shared annotation, to
//    the joined name, bundles the other ranges, which include nothing, into one ("djvm -c";
//    left out for two ranges) and appends their pages to it ("djvm -i"), which makes every
//    appended page include the shared annotation, as in a whole conversion;
// 3. gives the appended pages back their titles ("set-page-title" in a djvused script);
// 4. proves the result (see JoinCheck.h) from what djvused and djvudump print about it.
// With "--verbatim-metadata" the joined document is byte for byte the whole conversion; by
// default it differs only where two whole conversions differ too: the XMP packet of the
// shared annotation carries the time of the conversion and random ids.
//
// Every program runs as a child process (arguments as a list, never a shell) under a time
// limit, one at a time; stop() ends the one running at once. Nothing is parsed from a
// document here: only what the tools print.
//
//     auto* join = new PartJoin(this);
//     join->start(folder, {"range-1.djvu", "range-2.djvu"}, "joined.djvu",
//                 [](const QString& failure) { ... });
//
// Who else can write here: `folder` is the scratch folder private to the run (made by this
// user for this run alone, mode 0700; see core/results/ScratchFiles.h), so only this user
// can put anything there: by mistake, or another program of the user's. The join writes only
// names it makes new there (the joined name, "join-rest.djvu", "join-titles.djvused"):
// each is created exclusively first (an entry of that name already there, a link or a FIFO
// among them, fails the join and is left alone), and the tools then write into the file so
// created. The ranges are read, never changed or removed. Whether the join ends well, fails
// or is stopped, its helper files are removed (only when they are plain files of this user's,
// relative to the opened folder; see platform/TreeRemoval.h), and so is the joined document
// unless it was proven.
class PartJoin : public QObject {
public:
    // Empty when the joined document was made and proven; otherwise why not.
    using Ended = std::function<void(const QString& failure)>;

    explicit PartJoin(QObject* parent = nullptr);
    ~PartJoin() override;

    PartJoin(const PartJoin&) = delete;
    PartJoin& operator=(const PartJoin&) = delete;

    // The time each program may take; 120 s by default. Set before start().
    void setStepTimeLimit(int seconds) { stepLimitSeconds_ = seconds; }

    // Joins the ranges (names in `folder`, in page order, at least two) into `joinedName`
    // in `folder`; `ended` follows once, never before this returns.
    void start(const QString& folder, const QStringList& ranges, const QString& joinedName,
               Ended ended);
    // Ends the program running at once and removes what the join wrote; `ended` does not
    // follow.
    void stop();

private:
    // A program to run and what to make of its output, or (without a program) a step of
    // this process. Each gives the reason of a failure, empty when it went well.
    struct Step {
        QString program;
        std::function<QStringList()> arguments;  // an empty list skips the program
        std::function<QString(const QString& output)> read;
        std::function<QString()> act;
    };

    void planReading();
    void planJoining();
    void planProof();
    Step readStep(const QString& document, const QString& command, QString* into) const;
    QString prepareFiles();
    QString writeTitleScript();
    void runNext();
    void runProgram(const Step& step);
    static QString stepFault(const Step& step, const QString& failure, const QByteArray& output);
    void finish(const QString& failure);
    void removeFiles(bool joinedToo);
    QString path(const QString& name) const;

    RecognitionChild* child_ = nullptr;
    QList<Step> steps_;
    QString folder_;
    QStringList ranges_;
    QString joinedName_;
    Ended ended_;
    RangeFacts rangeFacts_;
    JoinedFacts joinedFacts_;
    QStringList written_;  // names this join created in the folder
    int stepLimitSeconds_ = 120;
};
