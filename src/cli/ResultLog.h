// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class BatchRunner;

// One ended file as the report of --report records it.
struct ResultRecord {
    enum class Status { Converted, Skipped, Failed };

    QString source;
    QString output;
    Status status = Status::Failed;
    QString reason;  // empty when converted
    double seconds = 0;
    qint64 outputBytes = 0;  // the size of the output; 0 when failed
};

// The record as one line of compact JSON, newline included, with the converter options of
// the run that wrote it, in order:
// {"converter_options":["--dpi=300"],"output":"...","output_bytes":1234,"reason":"",
//  "seconds":1.25,"source":"...","status":"converted"}
QByteArray resultLine(const ResultRecord& record, const QStringList& converterOptions = {});

// The report of a command-line run: one JSON line per file as it ends, each appended and
// flushed at once, so that a run killed at any moment leaves whole lines behind. Several
// runs may append to the same file; each line goes out in a single write.
class ResultLog : public QObject {
    Q_OBJECT
public:
    explicit ResultLog(QObject* parent = nullptr) : QObject(parent) {}

    // Opens the file for appending ("-" for standard output), creating it when missing.
    // False, with errorString(), when it cannot be written.
    bool open(const QString& fileName);
    bool isOpen() const { return file_.isOpen(); }
    QString errorString() const { return file_.errorString(); }

    // The converter options of the run, written on every line (converter_options).
    void setConverterOptions(const QStringList& options) { converterOptions_ = options; }

    // Writes one line, with the run's converter options. A failed write is told once on the error
    // output; the run goes on.
    void write(const ResultRecord& record);

    // Writes a line for every file of the runner as it ends, timed from its start.
    void follow(const BatchRunner& runner);

private:
    QString name_;
    QFile file_;
    QHash<int, QElapsedTimer> clocks_;  // the running files of the runner followed
    QStringList converterOptions_;
    bool writeFailed_ = false;
};
