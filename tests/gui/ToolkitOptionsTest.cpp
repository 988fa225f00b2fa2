// SPDX-License-Identifier: GPL-3.0-or-later
// The window system's options are taken out of the window's command line before it is
// checked (which happens before any application object exists), as QApplication takes
// them out: with one or two dashes, with the value that follows or after "=".

#include "gui/WindowStart.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(ToolkitOptions, TakenOutWithTheirValuesAndNothingElse) {
    const QList<std::pair<QStringList, QStringList>> cases = {
        {{"a.pdf", "My Scans/"}, {"a.pdf", "My Scans/"}},
        {{"-platform", "offscreen", "a.pdf"}, {"a.pdf"}},
        {{"--platform", "xcb", "--reverse", "a.pdf"}, {"a.pdf"}},
        {{"-style", "fusion", "-style=windows", "--stylesheet=x.qss", "b.pdf"}, {"b.pdf"}},
        {{"-display", ":1", "-name", "inst", "-geometry", "800x600", "-title", "T"}, {}},
        {{"-qwindowtitle", "T", "-qmljsdebugger=port:1234", "-widgetcount", "-sync"}, {}},
        // A value is taken even when it looks like an option, as Qt takes it.
        {{"-platform", "--bogus"}, {}},
        // A trailing option without its value goes, as in Qt.
        {{"a.pdf", "-platform"}, {"a.pdf"}},
        // Ours and unknown ones stay, to be checked (or refused) by the command line.
        {{"--quit-after-show", "--bogus", "-x", "--jobs", "2", "-"},
         {"--quit-after-show", "--bogus", "-x", "--jobs", "2", "-"}},
        {{"--style-sheet", "-platformX", "---platform", "x"},
         {"--style-sheet", "-platformX", "---platform", "x"}},
        {{"-qmljsdebugger", "port:1234", "a.pdf"}, {"a.pdf"}},
    };
    for (const auto& [arguments, kept] : cases) {
        EXPECT_EQ(withoutToolkitOptions(arguments), kept) << arguments.join(u' ').toStdString();
    }
}
