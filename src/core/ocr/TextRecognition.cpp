// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ocr/TextRecognition.h"

#include "core/ocr/RecognitionChild.h"
#include "core/ocr/TesseractProfile.h"
#include "core/results/ResultPlacement.h"
#include "core/results/ScratchFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>

namespace {

// What djvused's dump of one page takes at most, with room to spare.
constexpr int kDumpBytesPerPage = 2048;

bool writeText(const QString& path, const QString& text) {
    QFile file(path);
    // True only when opening, writing and flushing all succeed.
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) >= 0 && file.flush();
}

}  // namespace

TextRecognition::TextRecognition(RecognitionRequest request, QObject* parent)
    : QObject(parent), request_(std::move(request)) {
    // At least one, so startMore always has room to run a page.
    request_.parallel = std::max(1, request_.parallel);
}

TextRecognition::~TextRecognition() {
    stop();
}

QString TextRecognition::scratchPath(const QString& name) const {
    // Valid only once start() has made the scratch folder.
    return QDir(scratch_->path()).filePath(name);
}

// Tracked so stop() can end every live child. Each callback removes its own child and uses
// deleteLater, because it runs inside that child's signal.
RecognitionChild* TextRecognition::newChild() {
    auto* child = new RecognitionChild(this);
    children_.append(child);
    return child;
}

void TextRecognition::start() {
    removeStaleScratchFolders();
    // The folder holds the page images, the TSVs and the scripts; finish() and stop() delete it.
    scratch_ = std::make_unique<QTemporaryDir>(scratchFolderTemplate());
    if (!scratch_->isValid()) {
        outcome_.tally.reason =
            QStringLiteral("no scratch folder for the page images: ") + scratch_->errorString();
        // Deferred, so finished is never emitted from inside start().
        finishLater();
        return;
    }
    survey();
}

void TextRecognition::survey() {
    const QString script = scratchPath(QStringLiteral("pages.djvused"));
    if (!writeText(script, pageSurveyScript(request_.pages))) {
        outcome_.tally.reason = QStringLiteral("the page survey could not be written");
        finishLater();
        return;
    }
    RecognitionChild* child = newChild();
    // For example, 10 pages give 2048 * 10 + 4096 = 24576 bytes.
    child->keepOutput(kDumpBytesPerPage * std::max(1, request_.pages) + 4096);
    // Called back at once when djvused cannot be started: finished() must not come before
    // start() has returned.
    child->start(djvuEditorProgram(), djvusedArguments(request_.document, script),
                 request_.timeLimitSeconds, [this, child](const QString& failure) {
                     children_.removeOne(child);
                     child->deleteLater();
                     if (!failure.isEmpty()) {
                         outcome_.tally.reason =
                             QStringLiteral("the pages could not be read: ") + failure;
                         finishLater();
                         return;
                     }
                     // The output can still be read here, because deleteLater deletes the child
                     // only later.
                     onSurveyed(child->output());
                 });
}

void TextRecognition::onSurveyed(const QByteArray& output) {
    const auto pages = pagesFromDump(QString::fromUtf8(output));
    // If the number of page forms differs from the pages asked for, as when djvused stops early,
    // the pages are treated as unreadable.
    if (!pages || pages->size() != request_.pages) {
        outcome_.tally.reason = QStringLiteral("the pages could not be read");
        finishLater();
        return;
    }
    pageFacts_ = *pages;
    // Pages that already have text are counted and left as they are; the others are queued in page
    // order.
    for (int page = 1; page <= pageFacts_.size(); ++page) {
        if (pageFacts_[page - 1].hasText) {
            ++outcome_.tally.pagesWithText;
        } else {
            waiting_.append(page);
        }
    }
    pagesToRecognise_ = static_cast<int>(waiting_.size());
    // Progress starts at 0 of N, before any page has ended.
    emit pagesRecognised(0, pagesToRecognise_);
    if (waiting_.isEmpty()) {
        finishLater();
        return;
    }
    startMore();
}

// Starts pages up to the count allowed; once none is left, the texts are written. A page
// whose program cannot be started ends within the loop, which then goes on (no recursion).
void TextRecognition::startMore() {
    // A page whose start fails reports back inside renderPage and calls this again through
    // pageEnded. The guard sends that call back, and the outer loop goes on.
    if (startingMore_) {
        return;
    }
    startingMore_ = true;
    while (!stopped_ && running_ < request_.parallel && !waiting_.isEmpty()) {
        // Counted before the page starts, so the decrement from an immediate failure balances it.
        ++running_;
        renderPage(waiting_.takeFirst());
    }
    startingMore_ = false;
    // The texts are written only when no page is running and none is waiting.
    if (!stopped_ && running_ == 0 && waiting_.isEmpty()) {
        writeTexts();
    }
}

void TextRecognition::renderPage(int page) {
    const QString image = scratchPath(pageImageFileName(page));
    RecognitionChild* child = newChild();
    child->start(pageRendererProgram(), pageImageArguments(request_.document, page, image),
                 request_.timeLimitSeconds, [this, child, page](const QString& failure) {
                     children_.removeOne(child);
                     child->deleteLater();
                     if (failure.isEmpty()) {
                         recognisePage(page);
                     } else {
                         pageFailed(page, failure);
                     }
                 });
}

void TextRecognition::recognisePage(int page) {
    const QString image = scratchPath(pageImageFileName(page));
    const QString base = scratchPath(QStringLiteral("page-%1").arg(page));
    RecognitionChild* child = newChild();
    child->start(tesseractProgram(), recognitionArguments(image, base, request_.languages),
                 request_.timeLimitSeconds, [this, child, page, image](const QString& failure) {
                     children_.removeOne(child);
                     child->deleteLater();
                     // The image is removed whether recognition succeeded or not.
                     QFile::remove(image);
                     if (failure.isEmpty()) {
                         takePageText(page);
                     } else {
                         pageFailed(page, failure);
                     }
                 });
}

void TextRecognition::takePageText(int page) {
    // The name matches the outputBase given to Tesseract plus its ".tsv".
    QFile tsv(scratchPath(QStringLiteral("page-%1.tsv").arg(page)));
    if (!tsv.open(QIODevice::ReadOnly)) {
        pageFailed(page, QStringLiteral("tesseract wrote no text"));
        return;
    }
    const DjvuPageFacts& facts = pageFacts_[page - 1];
    const QString text =
        pageTextFromTsv(QString::fromUtf8(tsv.readAll()), facts.width, facts.height);
    tsv.remove();
    // A page with no words counts as recognised but adds no entry, so it is left without text.
    if (!text.isEmpty()) {
        texts_.append(PageTextEntry{page, text});
    }
    ++outcome_.tally.recognisedPages;
    pageEnded();
}

void TextRecognition::pageFailed(int page, const QString& reason) {
    outcome_.tally.failedPages.append(page);
    // Only the first failure's reason is kept.
    if (outcome_.tally.reason.isEmpty()) {
        outcome_.tally.reason = QStringLiteral("page %1: %2").arg(page).arg(reason);
    }
    pageEnded();
}

void TextRecognition::pageEnded() {
    --running_;
    // The count of ended pages rises for failures as well as successes.
    emit pagesRecognised(++pagesEnded_, pagesToRecognise_);
    startMore();
}

void TextRecognition::writeTexts() {
    if (texts_.isEmpty()) {
        finish();
        return;
    }
    // Pages end out of order, so the entries are sorted into ascending page order for the script.
    std::sort(texts_.begin(), texts_.end(),
              [](const PageTextEntry& a, const PageTextEntry& b) { return a.page < b.page; });
    const UnfinishedOutput texted =
        createUnfinishedOutput(QFileInfo(request_.document).absolutePath());
    const QString script = scratchPath(QStringLiteral("texts.djvused"));
    // The path is recorded before anything is written, so textsLost and stop can remove the file.
    outcome_.textedDocument = texted.path;
    if (texted.path.isEmpty() || !writeText(script, djvusedScript(texts_, texted.path))) {
        textsLost(texted.path.isEmpty() ? texted.reason
                                        : QStringLiteral("the texts could not be written"));
        return;
    }
    RecognitionChild* child = newChild();
    child->start(djvuEditorProgram(), djvusedArguments(request_.document, script),
                 request_.timeLimitSeconds, [this, child](const QString& failure) {
                     children_.removeOne(child);
                     child->deleteLater();
                     if (failure.isEmpty()) {
                         takeTextedDocument();
                     } else {
                         textsLost(failure);
                     }
                 });
}

// The document djvused wrote must open in DjVuLibre with as many pages as the result it was
// made from before it takes the result's place; it is read in a child (djvused), never here.
void TextRecognition::takeTextedDocument() {
    RecognitionChild* child = newChild();
    child->keepOutput(256);
    child->start(djvuEditorProgram(), pageCountArguments(outcome_.textedDocument),
                 request_.timeLimitSeconds, [this, child](const QString& failure) {
                     children_.removeOne(child);
                     child->deleteLater();
                     bool counted = false;
                     // The output is parsed even when djvused failed, but it is used only when it
                     // did not.
                     const int pages = child->output().trimmed().toInt(&counted);
                     if (!failure.isEmpty()) {
                         textsLost(QStringLiteral("its document could not be read: ") + failure);
                     } else if (!counted || pages != request_.pages) {
                         textsLost(QStringLiteral("its document has %1 of %2 pages")
                                       .arg(counted ? pages : 0)
                                       .arg(request_.pages));
                     } else {
                         finish();
                     }
                 });
}

// The texts could not be added: the pages recognised are left without text too.
void TextRecognition::textsLost(const QString& reason) {
    // Pages whose text was lost join the failed pages, and the recognised count drops by the same
    // amount. Pages recognised with no words stay counted as recognised, and the reason replaces
    // any earlier one.
    for (const PageTextEntry& entry : std::as_const(texts_)) {
        outcome_.tally.failedPages.append(entry.page);
    }
    std::sort(outcome_.tally.failedPages.begin(), outcome_.tally.failedPages.end());
    outcome_.tally.recognisedPages -= static_cast<int>(texts_.size());
    outcome_.tally.reason = QStringLiteral("the recognised text could not be added: ") + reason;
    texts_.clear();
    if (!outcome_.textedDocument.isEmpty()) {
        QFile::remove(std::exchange(outcome_.textedDocument, QString()));
    }
    finish();
}

void TextRecognition::finish() {
    // Pages fail out of order, so the list is sorted here.
    std::sort(outcome_.tally.failedPages.begin(), outcome_.tally.failedPages.end());
    scratch_.reset();
    // The outcome is moved out and the member reset before finished is emitted.
    const RecognitionOutcome outcome = std::exchange(outcome_, RecognitionOutcome{});
    emit finished(outcome);
}

void TextRecognition::finishLater() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Skipped if stop() was called in the meantime.
            if (!stopped_) {
                finish();
            }
        },
        Qt::QueuedConnection);
}

void TextRecognition::stop() {
    // Stopping makes startMore and any pending finishLater do nothing. Each child is stopped, so
    // its callback never follows, and finished is not emitted.
    stopped_ = true;
    waiting_.clear();
    const QList<RecognitionChild*> children = std::exchange(children_, {});
    for (RecognitionChild* child : children) {
        child->stop();
        child->deleteLater();
    }
    if (!outcome_.textedDocument.isEmpty()) {
        QFile::remove(std::exchange(outcome_.textedDocument, QString()));
    }
    scratch_.reset();
}
