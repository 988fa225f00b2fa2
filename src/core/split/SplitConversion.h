// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/converter/ConverterProfile.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class ConverterProcess;
class PartJoin;
class QTemporaryDir;
class QTimer;

// What a converter run for one document is asked to do, as for a whole conversion.
struct SplitRequest {
    QString converter;
    const ConverterProfile* profile = nullptr;
    QString source;
    int pages = 0;               // the source's pages, known beforehand
    int parts = 2;               // the ranges converted side by side
    double firstPageCost = 1.0;  // see pageRanges
    QStringList options;         // the user's converter options
    bool threadOption = false;   // the converter takes "-j": each range gets "-j 1"
    bool pageLines = false;
    qint64 timeLimitMs = 0;  // for the whole of it, ranges and join; 0 for none
};

// How a split conversion ended.
struct SplitOutcome {
    enum class Kind {
        Joined,    // the proven joined document was written into the output given
        Fallback,  // a range or the join failed: the document should be converted whole
        TimedOut,  // the time limit ended every converter and the join
    };
    Kind kind = Kind::Joined;
    QString reason;  // Fallback: why, for the user
};

// One document converted as page ranges side by side, each by a converter of its own (see
// core/converter/pdf2djvu/PartOptions.h), then joined and proven (see PartJoin.h); the
// joined document's bytes are then written into the output given, which the caller checks
// and places as any converter's output. The converters tell their pages as one: pagesDone()
// sums them. The time limit and stop() end every converter and the join at once.
//
// Who else can write here: the ranges and the join live in a scratch folder private to this
// conversion (mode 0700, named after this process; see core/results/ScratchFiles.h, which
// also removes one left behind by a program killed outright), removed with everything in it
// when the conversion ends, however it ends; only this user can write there. The output
// given is the caller's unfinished output, a new file of its own in the output folder (see
// core/results/ResultPlacement.h); it is written as the converter would write it, and only
// with a proven joined document.
class SplitConversion : public QObject {
    Q_OBJECT
public:
    using Ended = std::function<void(const SplitOutcome& outcome)>;

    explicit SplitConversion(SplitRequest request, QObject* parent = nullptr);
    ~SplitConversion() override;

    // Starts every range's converter; `ended` follows once, never before this returns.
    void start(const QString& output, Ended ended);
    // Ends every converter and the join at once and removes what they wrote; `ended` does
    // not follow.
    void stop(int graceMs);
    // The pages the ranges' converters have told done, together.
    int pagesDone() const;

signals:
    void pagesDoneChanged(int pages);

private:
    struct Range;

    void startRange(int index, int first, int last);
    void onRangeEnded(int index);
    void join();
    void onJoined(const QString& failure);
    void endWith(const SplitOutcome& outcome);
    QString rangeFailure(const Range& range) const;

    SplitRequest request_;
    std::unique_ptr<QTemporaryDir> folder_;
    QList<std::shared_ptr<Range>> ranges_;
    PartJoin* join_ = nullptr;
    QTimer* timeLimit_ = nullptr;
    QString output_;
    Ended ended_;
    int pagesAtEnd_ = 0;  // the pages the ranges told done, once they are gone
};
