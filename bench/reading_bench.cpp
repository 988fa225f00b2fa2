// SPDX-License-Identifier: GPL-3.0-or-later
// What reading documents in child processes costs against reading them in the program's own
// process: the page counts of PDF sources and the checks of DjVu results, each done both ways
// on the same files in this one call, alternately, and the medians compared.
//
//     reading_bench [documents [pages [rounds]]]      defaults: 200 documents of 10 pages, 3

#include "core/documents/DjvuFileCheck.h"
#include "core/documents/PageCounter.h"
#include "core/documents/PageReading.h"
#include "core/documents/ReaderProgram.h"
#include "core/documents/ResultChecker.h"
#include "pdfgen/PdfWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Runs the work once and returns the elapsed wall time in seconds, from the timer's nanoseconds
// divided by 1e9.
double seconds(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e9;
}

// Takes the values by copy, so sorting leaves the caller's vector in its order; with an even count
// it picks the upper middle one, e.g. four values give the one at index 2. Here every vector holds
// one value per round, and rounds is at least 1.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Blocks in a local event loop until `counted` has fired once for each source; `left` counts down
// from the number of sources.
void countInChild(const QStringList& sources) {
    PageCounter counter;
    QEventLoop loop;
    int left = static_cast<int>(sources.size());
    // Connected before the counting starts, so that every signal of this run reaches the
    // countdown.
    QObject::connect(&counter, &PageCounter::counted, &loop, [&] {
        if (--left == 0) {
            loop.quit();
        }
    });
    counter.countAhead(sources);
    loop.exec();
}

// Same countdown as the page counts, with one `check` call per result and one `checked` signal
// awaited for each.
void checkInChild(const QStringList& results) {
    ResultChecker checker;
    QEventLoop loop;
    int left = static_cast<int>(results.size());
    QObject::connect(&checker, &ResultChecker::checked, &loop, [&] {
        if (--left == 0) {
            loop.quit();
        }
    });
    for (const QString& result : results) {
        checker.check(result);
    }
    loop.exec();
}

// The results: one document converted by pdf2djvu, copied under every name.
bool makeResults(const QString& folder, const QString& source, QStringList& results, int count) {
    // Only one conversion is made, and the rest are file copies of it, so every check reads
    // identical content.
    const QString first = folder + QStringLiteral("/r0.djvu");
    QProcess converter;
    converter.start(QStringLiteral("pdf2djvu"), {QStringLiteral("-q"), QStringLiteral("-o"), first,
                                                 QStringLiteral("--"), source});
    // Fails both when pdf2djvu cannot be started or finished and when it exits with a non-zero
    // code.
    if (!converter.waitForFinished(-1) || converter.exitCode() != 0) {
        return false;
    }
    results << first;
    // Copies get the names r1 to r(count-1), so `results` ends up with exactly `count` paths.
    for (int i = 1; i < count; ++i) {
        results << folder + QStringLiteral("/r%1.djvu").arg(i);
        if (!QFile::copy(first, results.last())) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    useReaderProgram(QStringLiteral(TESSARINE_READER));
    // `std::max(1, ...)` keeps each count at least 1, so an argument that atoi reads as 0 or less
    // still gives one document, page or round.
    const int documents = argc > 1 ? std::max(1, atoi(argv[1])) : 200;
    const int pages = argc > 2 ? std::max(1, atoi(argv[2])) : 10;
    const int rounds = argc > 3 ? std::max(1, atoi(argv[3])) : 3;
    QTemporaryDir dir;
    QStringList sources;
    QStringList results;
    for (int i = 0; i < documents; ++i) {
        sources << dir.filePath(QStringLiteral("s%1.pdf").arg(i));
        if (!pdfgen::writePdf(sources.last(), pdfgen::simpleDocument(pages, sources.last()))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(sources.last()));
            return 2;
        }
    }
    // Only the first source is converted; its result stands for all documents.
    if (!makeResults(dir.path(), sources.first(), results, documents)) {
        std::fprintf(stderr, "pdf2djvu could not make the results\n");
        return 2;
    }
    std::vector<double> countHere, countChild, checkHere, checkChild;
    // Both ways run in every round, one after the other, so a slow stretch of the machine tends to
    // touch both; the medians then drop a single outlying round.
    for (int round = 0; round < rounds; ++round) {
        countHere.push_back(seconds([&] {
            for (const QString& source : sources) {
                countPdfPages(source);
            }
        }));
        countChild.push_back(seconds([&] { countInChild(sources); }));
        checkHere.push_back(seconds([&] {
            for (const QString& result : results) {
                // Pages are counted only for results that check out sound.
                if (checkDjvuFile(result).isSound()) {
                    countDjvuPages(result);
                }
            }
        }));
        checkChild.push_back(seconds([&] { checkInChild(results); }));
    }
    std::printf("%d PDF sources and %d DjVu results of %d pages, median of %d rounds\n", documents,
                documents, pages, rounds);
    std::printf("page counts:    in this process %.3f s, in the child %.3f s: ratio %.2f\n",
                median(countHere), median(countChild), median(countChild) / median(countHere));
    std::printf("result checks:  in this process %.3f s, in the child %.3f s: ratio %.2f\n",
                median(checkHere), median(checkChild), median(checkChild) / median(checkHere));
    // The difference of the medians is spread over the documents: e.g. 1.2 s in the child against
    // 0.8 s here for 200 documents gives 0.4 × 1000 / 200 = 2.00 ms.
    std::printf("per document, the child adds %.2f ms to a count and %.2f ms to a check\n",
                (median(countChild) - median(countHere)) * 1000 / documents,
                (median(checkChild) - median(checkHere)) * 1000 / documents);
    return 0;
}
