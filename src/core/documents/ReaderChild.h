// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QProcess;

// One child process that reads documents for this program (see DocumentService.h), asked
// one request at a time in the order they came. The child is started like a converter: in
// a process group of its own, ended when this program ends, without input but the requests,
// under its own memory limit, and each request under a time limit. A request that runs out
// of time ends the child (its process group with it), one whose child ends (out of memory, a
// crash) or cannot be started is answered with an empty line, and the next request gets a
// fresh child; when the child could not be started the answer says why. Destroying the
// object ends the child at once; requests still waiting are dropped without an answer. Used
// on the thread that made it.
//
//     ReaderChild child;
//     connect(&child, &ReaderChild::answered, ...);   // (key, line, problem)
//     child.ask(path, documentRequest(DocumentRequest::SourcePages, path));
//
// Who else can write here: the requests go over a pipe of the child's own; the program
// started is the document reader found beside this program (see ReaderProgram.h), or one
// set by a test.
class ReaderChild : public QObject {
    Q_OBJECT
public:
    explicit ReaderChild(QObject* parent = nullptr);
    ~ReaderChild() override;

    ReaderChild(const ReaderChild&) = delete;
    ReaderChild& operator=(const ReaderChild&) = delete;

    // The program started with kReadDocumentsArgument: by default the document reader
    // (runningReaderProgram()).
    void setProgram(const QString& program) { program_ = program; }
    // The time a request may take when it names none; by default kCountTimeLimitMs.
    void setTimeLimit(int milliseconds) { defaultLimitMs_ = milliseconds; }

    // Queues `request` (see DocumentService.h) under `key`; answered(key, ...) follows, never
    // before this returns. `timeLimitMs` 0 takes the default.
    void ask(const QString& key, const QByteArray& request, int timeLimitMs = 0);
    // Takes back a request still waiting under `key` (not the one being read): no answer
    // follows for it. False when there was none waiting.
    bool withdraw(const QString& key);
    // Requests queued and not yet answered, the one being read included.
    int pendingCount() const;

signals:
    // The child's answer line without its line break; empty when it gave none. `problem`
    // says why when the child could not be started ("the document reader ... could not be
    // started: ..."); it is empty otherwise (an answer, or none in time or memory).
    void answered(const QString& key, const QByteArray& line, const QString& problem);

private:
    struct Request {
        QString key;
        QByteArray bytes;
        int timeLimitMs = 0;
    };

    void askNext();
    bool startChild();
    void endChild();
    void takeAnswer();
    void finishCurrent(const QByteArray& line, const QString& problem = {});

    QList<Request> waiting_;
    QString current_;  // the key of the request being read; empty when none
    bool busy_ = false;
    QByteArray answer_;
    QString startProblem_;  // why the last start failed
    QString program_;
    int defaultLimitMs_;
    std::unique_ptr<QProcess> child_;
    QTimer timeLimit_;
};
