// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/documents/PageCount.h"
#include "core/job/ConversionResult.h"
#include "core/job/FileRequest.h"
#include "core/job/RunSettings.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include <memory>

class ConverterPageLines;
class ConverterProcess;
class TextRecognition;
struct RecognitionOutcome;
class OutputClaims;
class PageCounter;
class ResultChecker;
struct ResultReading;
class SplitConversion;
struct SplitOutcome;
struct SplitRequest;
class QTimer;

// One file's conversion, from the claim of its output name to its verdict. The job owns the
// converter process, its time limit and its page lines, waits for its source's page count,
// and judges the result: only a proven one (a sound DjVu document whose every page DjVuLibre
// reads in the checker's child, with as many pages as its source when the count is known)
// replaces the output file. The
// converter writes into a new unfinished file in the output folder (see ResultPlacement.h),
// so a failed or stopped conversion never leaves a half-written file or destroys an earlier
// result. Only a regular file is handed to the converter. A write-protected output is kept
// (the file fails). With text recognition (RunSettings::ocrLanguages), the proven result's
// pages without text get theirs (see TextRecognition.h) before it replaces the output.
// With RunSettings::splitParts, a document whose pages are known when the job starts is
// converted as page ranges side by side and joined into the unfinished output (see
// core/split/SplitConversion.h and ConversionJobSplit.cpp); when that fails, it is
// converted whole, and the result says why.
//
//     ConversionJob job(request, settings, claims, counter, checker);  // claims the output
//     connect(&job, &ConversionJob::ended, ...);               // then read job.result()
//     if (job.start(threads) == ConversionJob::Start::Ended) { /* failed at once */ }
class ConversionJob : public QObject {
    Q_OBJECT
public:
    enum class Start {
        Running,           // its converter runs; ended() follows
        Ended,             // it failed before its converter ran; result() says why
        ShortOfResources,  // the system was short of file descriptors, processes or memory;
                           // nothing was left behind, and start() may be tried again later
    };

    // Claims the output name from the run's claims (see OutputClaims::claimFor). The
    // request's own settings win over `runSettings`; the claims, the counter of sources'
    // pages and the checker of results must outlive the job.
    ConversionJob(FileRequest request, std::shared_ptr<const RunSettings> runSettings,
                  OutputClaims& claims, PageCounter& counter, ResultChecker& checker,
                  QObject* parent = nullptr);
    ~ConversionJob() override;

    ConversionJob(const ConversionJob&) = delete;
    ConversionJob& operator=(const ConversionJob&) = delete;

    const FileRequest& request() const { return request_; }
    const RunSettings& settings() const { return *settings_; }
    // The claimed output; after the verdict possibly a numbered variant of it.
    QString output() const { return output_; }
    // An earlier file of the run has the same source file and wanted output, and claimed
    // this output first.
    bool sharesEarlierOutput() const { return sharesOutput_; }

    // Starts the converter with `threads` ("-j"; 0 leaves the option out).
    // `processors`: those the file is given, which may convert its document as that many
    // page ranges (see RunSettings::splitWhereProcessorsIdle); 0 takes `threads`.
    Start start(int threads, int processors = 0);
    // Ends without a converter: the earlier file of the same source made `output`.
    void endAsConverted(const QString& output);
    // Ends with the failure of a start that was short of resources (see Start).
    void endWithShortage() { ended_ = true; }
    // Ends the converter and its helpers, removes its unfinished output, and judges the run
    // as it stands; ended() follows before this returns, except for a converter that had
    // ended well before the stop: its result is checked first (see ResultChecker).
    void stop(int graceMs);

    // Its converter (or its ranges' converters) runs, or its result is being checked.
    bool isRunning() const {
        return process_ != nullptr || checking_ || split_ != nullptr || startWait_ != nullptr;
    }
    bool hasEnded() const { return ended_; }
    // The pages its converter has told done (with page lines on).
    int pagesDone() const;
    const ConversionResult& result() const { return result_; }
    // The result's pages as DjVuLibre counts them; nothing before and for a failed file.
    PageCount resultPages() const { return result_.converted ? resultPages_ : std::nullopt; }

signals:
    void pagesDoneChanged(int pages);
    // Its result's text recognition has ended `ended` of the `total` pages it recognises
    // (see TextRecognition::pagesRecognised).
    void pagesRecognisedChanged(int ended, int total);
    // A started job has its verdict (result()).
    void ended();

private:
    ConversionResult fail(FailureKind kind, const QString& reason) const;
    Start startConverter();
    // What is left of the file's time limit since start(), at least 1; 0 without a limit.
    qint64 timeLeftMs() const;
    Start startConverterOrSplit();
    bool awaitsCountToSplit() const;
    void waitForCountToSplit();
    void startAfterCount();
    std::optional<SplitRequest> splitRequest() const;
    Start startSplit(SplitRequest request);
    void onSplitEnded(const SplitOutcome& outcome, int parts);
    void wireProcess();
    void onConverterEnded();
    bool waitForCount();
    void judge();
    void checkResult();
    void keepResult(const ResultReading& reading);
    void recogniseText();
    void onTextRecognised(const RecognitionOutcome& outcome);
    void placeCheckedResult();
    Start failToStart(const ConversionResult& failure, bool shortOfResources);
    void end(const ConversionResult& result);
    void removeUnfinished();

    FileRequest request_;
    std::shared_ptr<const RunSettings> settings_;
    OutputClaims& claims_;
    PageCounter& counter_;
    ResultChecker& checker_;
    QString output_;
    bool sharesOutput_ = false;
    bool existedAtClaim_ = false;
    std::optional<SourceIdentity> identity_;
    QString unfinished_;
    ConverterProcess* process_ = nullptr;  // a child while it runs
    int threads_ = 0;                      // the converter's, also the pages recognised at once
    int processors_ = 0;                   // the processors it is given (see start())
    QTimer* startWait_ = nullptr;  // while the start waits for the count that decides a split
    QMetaObject::Connection awaitingStartCount_;
    TextRecognition* recognition_ = nullptr;  // a child while the result's text is recognised
    std::optional<RecognitionTally> recognised_;
    std::unique_ptr<ConverterPageLines> pageLines_;
    SplitConversion* split_ = nullptr;  // a child while its page ranges convert and join
    int splitPages_ = 0;                // the pages its ranges have told done
    QString howConverted_;              // see ConversionResult::howConverted
    QElapsedTimer begun_;
    QTimer* timeLimit_ = nullptr;
    bool timedOut_ = false;
    bool stopping_ = false;
    bool countAwaited_ = false;
    QMetaObject::Connection awaitingCount_;
    bool checking_ = false;
    QMetaObject::Connection awaitingCheck_;
    bool ended_ = false;
    ConversionResult result_;
    PageCount resultPages_;
};
