// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/ocr/PageText.h"
#include "core/ocr/RecognitionTally.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>

class QTemporaryDir;
class RecognitionChild;

// What one result's text recognition is asked to do.
struct RecognitionRequest {
    QString document;          // the unfinished result, a bundled DjVu document; only read
    int pages = 0;             // its pages as the check of the result counted them
    QString languages;         // Tesseract's form: "eng", "deu+eng"
    int parallel = 1;          // pages recognised at once (at least one)
    int timeLimitSeconds = 0;  // for each program it runs; 0 for none
};

// How it ended.
struct RecognitionOutcome {
    RecognitionTally tally;
    // A new unfinished result beside the document: the document with the recognised text
    // added, for the caller to take over (and remove); empty when no page got text.
    QString textedDocument;
};

// Gives every page of an unfinished result that has no hidden text one recognised by
// Tesseract, without blocking: djvused tells which pages have text and their sizes; each
// other page is rendered by ddjvu at its own size and resolution and recognised by one
// Tesseract, `parallel` pages at once; then djvused writes the document with all the new
// texts as a new unfinished result, which counts only once djvused has opened it again with
// all its pages (documents are read in children, never here). Pages that had text keep it
// untouched. A page whose rendering or recognition fails (a crash, a hang past the time
// limit) keeps no text and is named in the tally; the other pages still get theirs. The document
// itself is never written, so a result is never half-recognised: when the new one cannot be written
// or read, the document stays as it was, and the pages recognised are named as left without text.
// What is a symbolic link, FIFO or other file in place of the document is the caller's
// concern (the job hands over only its own unfinished result, checked in the checker's
// child); the programs open it by name, for reading only.
//
// Every program runs as RecognitionChild.h says. The page images, Tesseract's output and
// the scripts lie in a scratch folder of this recognition's own (see ScratchFiles.h: named
// after this process, removed when it ends; left behind only when this program is killed,
// and then removed by the next run as stale). The new unfinished result is made like the
// converter's (see ResultPlacement.h: a new file that only this created, in the document's
// folder, under a name that marks it as unfinished); djvused writes into that file, so who
// else can write there and what then happens is as for the converter's own output. It is
// removed again when the recognition is stopped, fails or ends without taking it over.
//
//     auto* recognition = new TextRecognition(request, this);
//     connect(recognition, &TextRecognition::finished, ...);
//     recognition->start();
class TextRecognition : public QObject {
    Q_OBJECT
public:
    explicit TextRecognition(RecognitionRequest request, QObject* parent = nullptr);
    ~TextRecognition() override;

    TextRecognition(const TextRecognition&) = delete;
    TextRecognition& operator=(const TextRecognition&) = delete;

    // Begins; finished() follows, never before this returns.
    void start();
    // Ends every program at once and removes what it made; finished() does not follow.
    void stop();

signals:
    // Pages ended (recognised or failed) of the pages to recognise: first with none ended,
    // once the pages without text are known, then after each page.
    void pagesRecognised(int ended, int total);
    void finished(const RecognitionOutcome& outcome);

private:
    void survey();
    void onSurveyed(const QByteArray& output);
    void startMore();
    void renderPage(int page);
    void recognisePage(int page);
    void takePageText(int page);
    void pageFailed(int page, const QString& reason);
    void pageEnded();
    void writeTexts();
    void takeTextedDocument();
    void textsLost(const QString& reason);
    void finish();
    void finishLater();
    RecognitionChild* newChild();
    QString scratchPath(const QString& name) const;

    RecognitionRequest request_;
    std::unique_ptr<QTemporaryDir> scratch_;
    QList<DjvuPageFacts> pageFacts_;
    QList<int> waiting_;
    QList<PageTextEntry> texts_;
    QList<RecognitionChild*> children_;
    int running_ = 0;
    int pagesToRecognise_ = 0;
    int pagesEnded_ = 0;
    bool startingMore_ = false;
    bool stopped_ = false;
    RecognitionOutcome outcome_;
};
