// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/job/RunSettings.h"
#include "core/ocr/RecognitionTally.h"
#include "platform/FileDescriptor.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>

class BatchRunner;

// One ended file as the report of --report records it.
struct ResultRecord {
    // LeftOut: an entry that the scan had to leave out (a FIFO, a name that is not UTF-8).
    enum class Status { Converted, Skipped, Failed, LeftOut };

    QString source;
    QString output;
    Status status = Status::Failed;
    QString reason;  // empty when converted
    double seconds = 0;
    qint64 outputBytes = 0;  // the size of the output; 0 when failed
    qint64 sourceBytes = 0;  // the size of the source when the file ended; 0 when unknown
    std::optional<int> pages =
        std::nullopt;  // the source's pages as counted for the run; none when unknown
    QString shard{};   // LeftOut in a sharded batch: the shard that found it ("3/16")
    // What the text recognition did for a converted file (--ocr); none without it.
    std::optional<RecognitionTally> recognition{};
    // A converted file: "whole", "in N parts" or "whole, as the N parts failed: ..."; empty
    // otherwise.
    QString convertedAs{};
};

// The record as one line of compact JSON, newline included, with the converter options of
// the run that wrote it, in order:
// {"converter_options":["--dpi=300"],"output":"...","output_bytes":1234,"pages":12,
//  "reason":"","seconds":1.25,"source":"...","source_bytes":5678,"status":"converted"}
// (pages is null when unknown). A converted file's line also has "converted_as":"whole"
// (or "in 2 parts", ...). With text recognition a converted file's line also has
// "text_recognition":{"failed_pages":[3],"pages_with_text":1,"reason":"page 3: ...",
// "recognised_pages":10}.
QByteArray resultLine(const ResultRecord& record, const QStringList& converterOptions = {});

// The report of a command-line run: one JSON line per file as it ends, each appended and
// flushed at once, so that a run killed at any moment leaves whole lines behind. Several
// runs may append to the same file; each line goes out in a single write.
//
// The report path is named by the user and may name anything: only a regular file (new or
// existing) or "-" is taken; a FIFO (with or without a reader), a device (/dev/full), a
// socket or a folder is refused at once, without waiting (see openRegularFileForAppending).
// Which regular files may not be the report (a source or an output of the run) is decided
// before by checkReportPath (ReportPathCheck.h), which also compares what was opened. A
// line that cannot be written is counted; the run goes on and its end tells how many.
class ResultLog : public QObject {
    Q_OBJECT
public:
    // settings: the run's, whose converter options each line names; none when nothing
    // is converted. They must outlive the log.
    explicit ResultLog(const RunSettings* settings = nullptr, QObject* parent = nullptr)
        : QObject(parent), settings_(settings) {}

    ~ResultLog() override;
    ResultLog(const ResultLog&) = delete;
    ResultLog& operator=(const ResultLog&) = delete;

    // Opens the file for appending ("-" for standard output), creating it when missing.
    // False, with errorString(), when it cannot be written or is not a regular file.
    bool open(const QString& fileName);
    bool isOpen() const { return fd_ >= 0; }
    void close();
    QString errorString() const { return error_; }
    // The descriptor of the open report (standard output for "-"); -1 when none is open.
    int descriptor() const { return fd_; }
    bool isStandardOutput() const { return standardOutput_; }

    // Writes one line, with the run's converter options. A failed write is told once on the
    // error output and counted; the run goes on.
    void write(const ResultRecord& record);

    // Lines that could not be written, and what the end of the run says about them
    // ("The report /r.jsonl lost 3 of 5 lines: No space left on device."); empty when none
    // was lost.
    int lostLines() const { return lost_; }
    QString lossSummary() const;

    // Writes a line for every file of the runner as it ends, timed from its start.
    void follow(const BatchRunner& runner);

private:
    QString shownReportName() const;

    QString name_;
    FileDescriptor file_;  // the report file opened (none for standard output)
    int fd_ = -1;          // the descriptor written to
    bool standardOutput_ = false;
    QString error_;
    QHash<int, QElapsedTimer> clocks_;  // the running files of the runner followed
    const RunSettings* settings_;       // its converter options are written on every line
    int written_ = 0;
    int lost_ = 0;
};
