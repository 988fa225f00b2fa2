// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

#include "core/job/ConversionJob.h"
#include "core/job/RunSettings.h"

#include <memory>

class ConverterProcess;
class OutputClaims;
class PageCounter;
class ResultChecker;

// Helpers for converter tests: stand-in converters written as small shell scripts at test
// time, and a minimal PDF document.
namespace fake {

// The smallest sound DjVu file, a page of one pixel, as the fake converters write it.
extern const QByteArray kDjvuBytes;

// What a stand-in converter prints for "--help" (and then ends, without running its body).
enum class Help {
    WithoutThreads,  // an option list without -j: the converter is run without it
    WithThreads,     // pdf2djvu's "-j, --jobs=N": the converter gets "-j N" first
    // Without -j, but with pdf2djvu's options for resolution, loss and text ("-d,
    // --dpi=RESOLUTION", "--lossy", "--loss-level=N", "--no-text",
    // "--page-title-template=TEMPLATE"), which the user may pass on.
    WithImageOptions,
};

// Writes an executable "#!/bin/sh" script with the body into the folder and returns its
// path. The script is started directly as the converter program; it gets "-o", the output
// path, "--" and the source path, so "$2" is the output and "$4" the source. "$HERE" is
// the folder the script lies in. Asked for "--help" it answers as `help` says and appends a
// line to "$HERE/help-asked". With Help::WithThreads, "-j" and the thread count come
// first: start the body after the recording with kDropThreadOption.
QString writeConverter(const QString& folder, const QString& name, const QString& body,
                       Help help = Help::WithoutThreads);

// A script line that removes a leading "-j N" from the arguments.
extern const QString kDropThreadOption;

// The arguments a converter recorded with kRecordArguments, or an empty list.
QStringList recordedArguments(const QString& folder);
// A script line that records every argument (NUL-separated) in the script's folder.
extern const QString kRecordArguments;
// A script line that writes kDjvuBytes to the output.
extern const QString kWriteDjvu;
// A converter body that never ends by itself: it notes its pid ("pid") and TMPDIR ("tmpdir"),
// starts a helper in its process group ("helper"), begins its output, touches "started" and
// waits.
extern const QString kHangWithHelper;

// Waits (handling events, checking every 10 ms) until the condition holds; false when it
// does not within the time.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);
bool waitForFile(const QString& path);

QByteArray readAll(const QString& path);
bool writeFile(const QString& path, const QByteArray& data);

// Files in the folder whose names begin with a dot and end in ".part".
QStringList leftoverParts(const QString& folder);

// Starts the program and waits (handling events) until it has ended. Returns its exit code,
// or -1 when it could not be started (startFailure() tells why).
int runToEnd(ConverterProcess& process, const QString& program, const QStringList& arguments);

// The settings of a run with this converter and nothing else set.
RunSettings settingsFor(const QString& converter);

// One file's job as a run makes it, with its own claims (unless given) and page counter;
// change settings() and request() before the first job() or run().
class OneFileJob {
public:
    OneFileJob(const QString& source, const QString& output, const QString& converter,
               OutputClaims* claims = nullptr);
    ~OneFileJob();

    RunSettings& settings() { return settings_; }
    FileRequest& request() { return request_; }
    // Where the job's result is checked (see ResultChecker).
    ResultChecker& checker() { return *checker_; }
    // Where the source's pages are counted (see PageCounter).
    PageCounter& counter() { return *counter_; }
    // Made on first use; it claims its output then.
    ConversionJob& job();
    // Queues the source for counting, so that the result is judged against its pages.
    void countPages();
    // Starts the job and waits for its verdict.
    ConversionResult run(int threads = 0);
    // The converter's command line as shown to the user, with the job's output.
    QString commandLineText(int threads = 0);

private:
    RunSettings settings_;
    FileRequest request_;
    std::unique_ptr<OutputClaims> ownClaims_;
    OutputClaims* claims_;
    std::unique_ptr<PageCounter> counter_;
    std::unique_ptr<ResultChecker> checker_;
    std::unique_ptr<ConversionJob> job_;
};

// A valid one-page PDF document drawn by hand; `paddingBytes` of comment lines after its
// header make it as heavy as a page that carries a picture.
QByteArray minimalPdf(qsizetype paddingBytes = 0);

}  // namespace fake
