// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/converter/pdf2djvu/FailureReasons.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

// A message whose double quote opens on one line and closes on a later one is joined across those
// lines, each break shown as a literal "\n". The message ends at the line that closes the quote,
// so "Usage:" after it is left out. An unclosed quote takes every remaining line. Tab, escape and
// carriage return are shown as \t, \x1b and \r.
TEST(FailureReasons, AMessageOfSeveralLinesIsKeptWholeWithItsControlsShown) {
    struct Case {
        const char* name;
        QStringList lines;
        QString reason;
    };
    const std::vector<Case> cases = {
        // pdf2djvu on --dpi=$'300\n-o/tmp/x': the quoted value holds the line break.
        {"quoted value over two lines",
         {"\"300", "-o/tmp/x\" is not a valid number", "Usage:", "   pdf2djvu [-o <file>]"},
         "\"300\\n-o/tmp/x\" is not a valid number"},
        {"quoted value over three lines",
         {"\"a", "b", "c\" is not a valid number", "Usage:"},
         "\"a\\nb\\nc\" is not a valid number"},
        // Lines of their own stay apart.
        {"two messages", {"Unable to load document", "Another line"}, "Unable to load document"},
        {"a quote that never closes", {"\"x", "y", "z"}, "\"x\\ny\\nz"},
        {"control characters", {QString("bad\tvalue\x1b[2J\r")}, "bad\\tvalue\\x1b[2J\\r"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(reasonFromErrorOutput(c.lines), c.reason) << c.name;
    }
}
