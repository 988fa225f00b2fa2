// SPDX-License-Identifier: GPL-3.0-or-later
// pdf2djvu's -v output as it really comes (single-threaded, with threads), read for the
// pages done and never taken for a failure reason.

#include "core/converter/ConverterProcess.h"
#include "core/converter/pdf2djvu/ConverterProgress.h"
#include "core/converter/pdf2djvu/FailureReasons.h"
#include "core/converter/pdf2djvu/HelpText.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// A real -v run of a three-page document, one thread.
const QStringList kSingleThread = {
    "a.pdf:",
    "- page #1 -> #1",
    "  - image size: 2479x3508",
    "  - 1931 bytes out",
    "- page #2 -> #2",
    "  - image size: 2479x3508",
    "  - 1913 bytes out",
    "- page #3 -> #3",
    "  - image size: 2479x3508",
    "  - 1735 bytes out",
    "0.002 bits/pixel; 0.394:1, -153.87% saved, 2582 bytes in, 6555 bytes out",
};

// A real -v -j 2 run of an eight-page scan: the name twice, page lines only.
const QStringList kThreads = {
    "scan.pdf:",
    "- page #1 -> #1",
    "scan.pdf:",
    "- page #2 -> #2",
    "- page #3 -> #3",
    "- page #4 -> #4",
    "- page #5 -> #5",
    "- page #6 -> #6",
    "- page #7 -> #7",
    "- page #8 -> #8",
    "0.004 bits/pixel; 0.427:1, -134.08% saved, 16567 bytes in, 38780 bytes out",
};

}  // namespace

// Each real line is classified on its own, with no state carried between lines. A page number of 0
// means the line names no page, and -1 means the line carries no byte count. Only the closing
// summary line gives both byte counts. The "bytes out" detail gives only the output size.
TEST(ConverterProgress, LinesOfRealRuns) {
    using Kind = ConverterLine::Kind;
    // Here page is the first number of a page line, so "- page #7 -> #3" is expected as page 7,
    // not 3.
    struct Case {
        QString line;
        Kind kind;
        int page;
        qint64 bytesIn, bytesOut;
    };
    // A line shaped like a page line but with no number after "#" is expected as PageDetail, not
    // Page, so it can never count a page. Error messages are expected as Other.
    const std::vector<Case> cases = {
        {"a.pdf:", Kind::Document, 0, -1, -1},
        {"- page #12 -> #12", Kind::Page, 12, -1, -1},
        {"- page #7 -> #3", Kind::Page, 7, -1, -1},  // with a page selection
        {"  - image size: 2479x3508", Kind::PageDetail, 0, -1, -1},
        {"  - 1931 bytes out", Kind::PageDetail, 0, -1, 1931},
        {"0.002 bits/pixel; 0.394:1, -153.87% saved, 2582 bytes in, 6555 bytes out", Kind::Closing,
         0, 2582, 6555},
        {"Unable to load document", Kind::Other, 0, -1, -1},
        {"Unable to save document: No space left on device", Kind::Other, 0, -1, -1},
        {"PDF syntax error: Couldn't read xref table", Kind::Other, 0, -1, -1},
        {"- page #x -> #1", Kind::PageDetail, 0, -1, -1},
    };
    // Each check streams the line's text so that a failure names the line it came from.
    for (const Case& c : cases) {
        const ConverterLine parsed = parseConverterLine(c.line);
        EXPECT_EQ(parsed.kind, c.kind) << c.line.toStdString();
        EXPECT_EQ(parsed.page, c.page) << c.line.toStdString();
        EXPECT_EQ(parsed.bytesIn, c.bytesIn) << c.line.toStdString();
        EXPECT_EQ(parsed.bytesOut, c.bytesOut) << c.line.toStdString();
    }
}

// A page counts as done only once a later line proves it finished. In the one-thread run,
// pagesDone() goes from 0 to 1 at "1931 bytes out". In the threaded run it goes to 1 at "- page
// #2" and to 8 only at the closing line. In the failed run, the error line does not complete page
// 2, so one page is reported.
TEST(ConverterProgress, PagesDoneAsTheLinesCome) {
    struct Case {
        const char* name;
        QStringList lines;
        QList<int> events;     // the pages reported done, in order
        QList<int> doneAfter;  // pagesDone() after each line
        // Both are -1 for a run with no closing summary line.
        qint64 bytesIn, bytesOut;
    };
    const std::vector<Case> cases = {
        {"one thread: each page done with its bytes",
         kSingleThread,
         {1, 2, 3},
         {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3},
         2582,
         6555},
        {"threads: each page done when the next begins",
         kThreads,
         {1, 2, 3, 4, 5, 6, 7, 8},
         {0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8},
         16567,
         38780},
        {"failed after two pages",
         {"a.pdf:", "- page #1 -> #1", "- page #2 -> #2", "Unable to save document"},
         {1},
         {0, 0, 1, 1},
         -1,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConverterPageProgress progress;
        QList<int> events;
        QList<int> doneAfter;
        for (const QString& line : c.lines) {
            // addLine yields the pages that its line completes, often none, so appending keeps
            // just the real completions in their order.
            events += progress.addLine(line);
            doneAfter << progress.pagesDone();
        }
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(doneAfter, c.doneAfter);
        // A run counts as ended exactly when a closing line was seen; in these cases that is when
        // bytesIn is not -1.
        EXPECT_EQ(progress.hasEnded(), c.bytesIn >= 0);
        EXPECT_EQ(progress.bytesIn(), c.bytesIn);
        EXPECT_EQ(progress.bytesOut(), c.bytesOut);
    }
}

// reasonFromErrorOutput skips progress lines wherever they stand. That covers after a whole run,
// among the pages, and before a page line that follows the error. It also passes over a "Warning:"
// line in favour of the later error.
TEST(ConverterProgress, VerboseOutputIsNeverTheFailureReason) {
    struct Case {
        const char* name;
        QStringList lines;
        QString reason;
    };
    const std::vector<Case> cases = {
        {"error after a whole run's progress",
         kSingleThread + QStringList{"Unable to save document: No space left on device"},
         "Unable to save document: No space left on device"},
        {"error after threaded progress", kThreads + QStringList{"Some error"}, "Some error"},
        {"error among the pages",
         {"a.pdf:", "- page #1 -> #1", "  - 1931 bytes out",
          "PDF syntax error: Couldn't read xref table", "- page #2 -> #2"},
         "PDF syntax error: Couldn't read xref table"},
        {"warning, then the error",
         {"a.pdf:", "Warning: Unable to find a font", "- page #1 -> #1", "Unable to load document"},
         "Unable to load document"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reasonFromErrorOutput(c.lines), c.reason) << c.name;
    }
    // Every line of both real runs counts as progress, including the document-name lines, the
    // detail lines and the closing summary.
    for (const QString& line : kSingleThread + kThreads) {
        EXPECT_TRUE(isConverterProgressLine(line)) << line.toStdString();
    }
}

// Only -v or --verbose offered as an option counts. Longer names that start the same way, such as
// --version, --verbatim-metadata, --verbosity=N or -vv, do not. Empty help text offers nothing.
TEST(ConverterProgress, HelpTextsWithAndWithoutThePageLinesOption) {
    const QList<std::pair<QString, bool>> cases = {
        {" -v, --verbose\n -q, --quiet\n     --version\n", true},  // pdf2djvu 0.9
        {"  --verbose   tell each page\n", true},
        {"Options: -o FILE, -v, -q", true},
        {"     --verbatim-metadata\n     --version\n", false},
        {"  -vv\n  --verbosity=N\n", false},
        {"", false},
    };
    for (const auto& [text, offered] : cases) {
        EXPECT_EQ(helpOffersPageLines(text), offered) << text.toStdString();
    }
}
