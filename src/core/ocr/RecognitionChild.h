// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class ConverterProcess;
class QTimer;

// One program of a text recognition (ddjvu, tesseract, djvused) run as a child process
// exactly like the converter (see ConverterProcess.h): arguments as a list, never a shell;
// its own process group and temporary folder; ended with this program; stopped with its
// helpers at once. Its environment turns its own threads off (OMP_THREAD_LIMIT=1).
//
//     auto* child = new RecognitionChild(this);
//     child->start(program, arguments, limitSeconds, [](const QString& failure) { ... });
class RecognitionChild : public QObject {
public:
    // Empty when the program ended well; otherwise why not, for the user.
    using Ended = std::function<void(const QString& failure)>;

    explicit RecognitionChild(QObject* parent = nullptr);
    ~RecognitionChild() override;

    // Keeps up to `maxBytes` of what the program prints (output and error output); set
    // before start().
    void keepOutput(int maxBytes);
    QByteArray output() const;

    // Starts the program; `ended` follows once, also when it cannot be started (then before
    // this returns) or runs past `limitSeconds` (0 for no limit) and is stopped.
    void start(const QString& program, const QStringList& arguments, int limitSeconds, Ended ended);
    // Ends the program and its helpers at once; `ended` does not follow.
    void stop();

private:
    void onFinished();
    QString failure() const;

    ConverterProcess* process_;
    QTimer* limit_ = nullptr;
    QString program_;
    int limitSeconds_ = 0;
    bool timedOut_ = false;
    Ended ended_;
};
