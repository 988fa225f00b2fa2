// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/converter/ConverterThreads.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class ConverterProcess;

// What a converter printed when asked for "--help".
struct ConverterHelpAnswer {
    bool answered = false;  // it ended by itself, in time, with exit code 0
    QString text;           // its whole output (and error output), also when not answered

    // What the answer offers, as pdf2djvu's profile reads it (see ConverterProfile.h).
    bool offersThreads() const;
    bool offersPageLines() const;
};

// Asks converters for their help ("--help") in the background and keeps each answer for
// the life of this object, per converter path, size and modification time (a converter
// replaced by another one is asked again). The question runs through ConverterProcess,
// like every conversion: no shell, no input, its own process group and temporary folder,
// ended with this program. Nothing here waits: ask() starts the question and returns, and
// answered() follows from the event loop. A converter that has not answered within the
// time limit is stopped, and its answer is "not answered" (no thread option).
//
//     help.ask(converter);                        // at start-up
//     ...
//     plan = help.planFor(converter);             // no -j until the answer has come
class ConverterHelp : public QObject {
    Q_OBJECT
public:
    explicit ConverterHelp(int timeLimitMs = 5000, QObject* parent = nullptr);
    ~ConverterHelp() override;

    ConverterHelp(const ConverterHelp&) = delete;
    ConverterHelp& operator=(const ConverterHelp&) = delete;

    // Starts asking the converter, unless it has answered or is being asked. Nothing for an
    // empty path.
    void ask(const QString& converter);
    // The converter's answer once it has come; nothing before.
    std::optional<ConverterHelpAnswer> answer(const QString& converter) const;
    // The thread plan from what is known now: no thread option before the answer.
    ThreadPlan planFor(const QString& converter, int fixedThreads = 0) const;

signals:
    void answered(const QString& converter);

private:
    static QString keyOf(const QString& converter);
    void settle(const QString& key, const QString& converter, ConverterProcess* process);

    int timeLimitMs_;
    QHash<QString, ConverterHelpAnswer> answers_;
    QHash<QString, ConverterProcess*> asking_;  // children, deleted later when ended
};
