// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/report/ErrorReport.h"
#include "gui/ProgressBar.h"
#include "gui/StartUp.h"
#include "gui/filelist/FileListModel.h"
#include "gui/filelist/FileListView.h"
#include "support/ScopedEnv.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A temporary home with a Desktop folder and nothing stored: saving to a folder is chosen, the
// folder is the desktop with a trailing separator, and these defaults are written back as Text1,
// Option1 "True" and Option2 "False".
TEST(StartUp, FreshUser) {
    QTemporaryDir home;
    QDir(home.path()).mkpath("Desktop");
    const ScopedEnv homeVariable("HOME", QFile::encodeName(home.path()));
    // With XDG_CONFIG_HOME unset, the config folder falls back to the temporary home's .config, so
    // the real user's settings never take part.
    const ScopedEnv config("XDG_CONFIG_HOME", ScopedEnv::Unset{});
    WindowFixture f;
    MainWindow& w = f.start();
    const QString desktop = QDir::toNativeSeparators(home.path() + "/Desktop/");
    EXPECT_TRUE(saveOption(w, SaveOption::ToFolder).isChecked());
    EXPECT_FALSE(saveOption(w, SaveOption::BesideSource).isChecked());
    EXPECT_TRUE(outputFolderFrame(w).isEnabled());
    EXPECT_EQ(outputFolderEdit(w).text(), desktop);
    EXPECT_EQ(f.stored("Text1"), desktop);
    EXPECT_EQ(f.stored("Option1"), "True");
    EXPECT_EQ(f.stored("Option2"), "False");
    EXPECT_EQ(fileList(w).headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "PDF File(s)");
    EXPECT_EQ(fileList(w).columnCount(), 1);
    EXPECT_EQ(fileListView(w).header()->sectionSize(0), 487);
    EXPECT_EQ(w.windowTitle(), "Tessarine Studio");
    EXPECT_EQ(w.applicationTitle(), "Tessarine");
    EXPECT_EQ(progressBar(w).barText(), "Progress Bar");
    EXPECT_EQ(w.size(), QSize(536, 450));
    EXPECT_TRUE(f.dialogs.messages.empty());
    EXPECT_TRUE(f.desktop.urls.isEmpty());
}

// The default output folder is the desktop folder the desktop environment names, when it
// exists; otherwise the home folder.
TEST(StartUp, DefaultOutputFolderIsAnExistingFolder) {
    // Traced cases: with no user-dirs line and nothing made, the result is the home folder itself;
    // with a line naming Bureau and Bureau made, it is Bureau/. When that line names Bureau but
    // only Desktop exists, the result falls back to home and Desktop is not used.
    struct Case {
        const char* userDirs;  // the desktop line of ~/.config/user-dirs.dirs, if any
        const char* made;      // a folder made in the home folder, if any
        const char* expected;  // below the home folder
    };
    for (const Case& c : {Case{nullptr, nullptr, ""}, Case{nullptr, "Desktop", "Desktop/"},
                          Case{"XDG_DESKTOP_DIR=\"$HOME/Bureau\"", "Bureau", "Bureau/"},
                          Case{"XDG_DESKTOP_DIR=\"$HOME/Bureau\"", "Desktop", ""}}) {
        QTemporaryDir home;
        if (c.userDirs) {
            WindowFixture::writeFile(home.path(), ".config/user-dirs.dirs",
                                     QByteArray(c.userDirs) + "\n");
        }
        if (c.made) {
            QDir(home.path()).mkpath(c.made);
        }
        const ScopedEnv homeVariable("HOME", QFile::encodeName(home.path()));
        const ScopedEnv config("XDG_CONFIG_HOME", ScopedEnv::Unset{});
        const QString expected = QDir::toNativeSeparators(home.path() + "/" + c.expected);
        // desktopFolder is checked on its own first, then again through a full start-up, which
        // must both show the folder and store it.
        EXPECT_EQ(desktopFolder(), expected) << c.userDirs << " " << c.made;

        WindowFixture f;
        MainWindow& w = f.start();
        EXPECT_EQ(outputFolderEdit(w).text(), expected);
        EXPECT_EQ(f.stored("Text1"), expected);
        EXPECT_TRUE(f.dialogs.messages.empty());
    }
}

// Stored booleans are read as "True"/"False" or as "-1"/"0", with -1 meaning true. The output
// folder frame is enabled only when ToFolder is checked, and both options can end up unchecked.
TEST(StartUp, RestoresStoredChoices) {
    struct Case {
        const char* option1;
        const char* option2;
        bool selected1, selected2, frameEnabled;
    };
    for (const Case& c :
         {Case{"False", "True", false, true, false}, Case{"False", "False", false, false, false},
          Case{"-1", "0", true, false, true}, Case{"0", "-1", false, true, false}}) {
        WindowFixture f;
        f.store("Option1", c.option1);
        f.store("Option2", c.option2);
        f.store("Text1", "");
        MainWindow& w = f.start();
        EXPECT_EQ(saveOption(w, SaveOption::ToFolder).isChecked(), c.selected1)
            << c.option1 << c.option2;
        EXPECT_EQ(saveOption(w, SaveOption::BesideSource).isChecked(), c.selected2)
            << c.option1 << c.option2;
        EXPECT_EQ(outputFolderFrame(w).isEnabled(), c.frameEnabled) << c.option1 << c.option2;
        EXPECT_EQ(outputFolderEdit(w).text(),
                  "");  // a stored empty text is not replaced by the default
        EXPECT_TRUE(f.dialogs.messages.empty());
    }
}

TEST(StartUp, BadStoredBooleanIsReportedAtItsLineAndStartUpGoesOn) {
    WindowFixture f;
    f.store("Option1", "maybe");
    f.store("Text1", "/somewhere/");
    MainWindow& w = f.start();
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_TRUE(
        f.dialogs.messages[0].text.startsWith("Type mismatch\r\nin Velquist2021/08/31."
                                              "Form1.Form_Load at line 138\r\r"));
    EXPECT_EQ(f.dialogs.messages[0].title, "Application Error");
    EXPECT_TRUE(saveOption(w, SaveOption::ToFolder).isChecked());  // left at its design value
    EXPECT_TRUE(outputFolderFrame(w).isEnabled());
    EXPECT_EQ(outputFolderEdit(w).text(), "/somewhere/");
}

// f.chance fixes the draw's outcome; only a draw of 7 opens one URL, and every other value opens
// none.
TEST(StartUp, HomePageOpensOnlyOnTheLuckyDraw) {
    for (int draw : {1, 6, 7, 8, 100}) {
        WindowFixture f;
        f.chance = draw;
        f.start();
        EXPECT_EQ(f.desktop.urls.size(), draw == 7 ? 1 : 0) << draw;
    }
}

TEST(StartUp, HandCursorAndSkinFromTheProgramFolder) {
    WindowFixture f;
    WindowFixture::writeFile(f.programFolder(), "HAND-M.CUR", "not a cursor");
    WindowFixture::writeFile(f.programFolder(), "x/o.cjs", "QPushButton { color: red; }");
    MainWindow& w = f.start();
    ASSERT_EQ(f.dialogs.messages.size(), 1u);
    EXPECT_TRUE(f.dialogs.messages[0].text.startsWith("Invalid picture\r\n"));
    EXPECT_TRUE(f.dialogs.messages[0].text.contains("at line 104\r\r"));
    EXPECT_TRUE(w.styleSheet().contains("color: red"));
    w.setMousePointer(Pointer::Hand);  // no valid image: the arrow
    EXPECT_EQ(w.cursor().shape(), Qt::ArrowCursor);
}

// The title is the text before the first space. The 38 letters before the space come back whole,
// and a name with no space throws RuntimeError.
TEST(StartUp, ApplicationTitleCuts) {
    EXPECT_EQ(applicationTitleFrom("Tessarine Studio"), "Tessarine");
    EXPECT_EQ(applicationTitleFrom("A B"), "A");
    const QString longName = QString(38, u'a') + " bbbb cccc dddd";
    EXPECT_EQ(applicationTitleFrom(longName), QString(38, u'a'));
    EXPECT_THROW(applicationTitleFrom("Tessarine"), RuntimeError);
}

// The pointer rules: hand over buttons, arrow over the background, the hourglass kept.
TEST(MainWindow, HoverPointerRules) {
    // A move over a button shows the hand, and a move over the window's background shows the
    // default pointer. While the hourglass is set, a move over a button keeps it, shown as the
    // wait cursor.
    WindowFixture f;
    MainWindow& w = f.start();
    QMouseEvent overButton(QEvent::MouseMove, QPointF(3, 3), QPointF(3, 3), Qt::NoButton,
                           Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&button(w, "startButton"), &overButton);
    EXPECT_EQ(w.mousePointer(), Pointer::Hand);
    QMouseEvent overForm(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&w, &overForm);
    EXPECT_EQ(w.mousePointer(), Pointer::Default);
    w.setMousePointer(Pointer::Hourglass);
    QCoreApplication::sendEvent(&button(w, "startButton"), &overButton);
    EXPECT_EQ(w.mousePointer(), Pointer::Hourglass);
    EXPECT_EQ(w.cursor().shape(), Qt::WaitCursor);
}

// Five rows in a known order let each test check removals by the rows that remain.
class FileListHandlers : public ::testing::Test {
protected:
    void SetUp() override {
        w = &f.start();
        for (const char* t : {"/a.pdf", "/b.pdf", "/c.pdf", "/d.pdf", "/e.pdf"}) {
            fileList(*w).addRow(t);
        }
    }
    QStringList rows() const {
        return QStringList(fileList(*w).texts().begin(), fileList(*w).texts().end());
    }
    WindowFixture f;
    MainWindow* w = nullptr;
};

// Shift+Delete on row 1 removes /b.pdf. Ctrl+Delete on row 3 of the remaining four removes /e.pdf.
// The double-click, 3 pixels above the viewport's bottom, then removes the selected row 0, /a.pdf.
TEST_F(FileListHandlers, DeleteWithAnyModifierAndDoubleClickRemoveTheSelectedRow) {
    fileListView(*w).setSelectedRow(1);
    QTest::keyClick(&fileListView(*w), Qt::Key_Delete, Qt::ShiftModifier);
    EXPECT_EQ(rows(), QStringList({"/a.pdf", "/c.pdf", "/d.pdf", "/e.pdf"}));
    fileListView(*w).setSelectedRow(3);
    QTest::keyClick(&fileListView(*w), Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(rows(), QStringList({"/a.pdf", "/c.pdf", "/d.pdf"}));
    fileListView(*w).setSelectedRow(0);
    // A double-click on empty space below the rows removes the selected row.
    QTest::mouseDClick(fileListView(*w).viewport(), Qt::LeftButton, {},
                       QPoint(10, fileListView(*w).viewport()->height() - 3));
    EXPECT_EQ(rows(), QStringList({"/c.pdf", "/d.pdf"}));
}

// Without a selection Delete removes nothing. While Busy, the double-click, Delete and the clear
// button are all ignored; once Idle, clear empties the list, and clearing an empty list shows no
// box.
TEST_F(FileListHandlers, NothingIsRemovedWithoutSelectionOrWhileBusy) {
    fileListView(*w).clearSelection();
    pressDeleteOnList(*w);
    EXPECT_EQ(fileList(*w).count(), 5);
    fileListView(*w).setSelectedRow(0);
    w->setState(WindowState::Busy);
    doubleClickList(*w);
    pressDeleteOnList(*w);
    button(*w, "clearListButton").click();
    EXPECT_EQ(fileList(*w).count(), 5);
    w->setState(WindowState::Idle);
    button(*w, "clearListButton").click();
    EXPECT_EQ(fileList(*w).count(), 0);
    button(*w, "clearListButton").click();  // an empty list: nothing shown
    EXPECT_TRUE(f.dialogs.messages.empty());
}

// Closing the window must call the end-program hook exactly once.
TEST_F(FileListHandlers, ClosingTheWindowEndsTheProgram) {
    w->close();
    EXPECT_EQ(f.endProgramCalls, 1);
}

}  // namespace
