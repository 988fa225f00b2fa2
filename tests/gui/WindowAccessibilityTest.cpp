// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/ConversionRun.h"
#include "gui/ProgressBar.h"
#include "gui/filelist/FileListModel.h"
#include "gui/filelist/FileListView.h"
#include "gui/shared/QtDialogs.h"
#include "support/AccessibilityEvents.h"
#include "support/FakeConverter.h"
#include "support/QtPrinters.h"
#include "support/WindowFixture.h"
#include "support/WindowRunFixture.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// What an assistive tool reads of a control.
QString accessibleText(QObject* control, QAccessible::Text which) {
    // queryAccessibleInterface can return null for an object without an interface, so a
    // placeholder text is returned instead; a failing EXPECT_EQ then prints that text rather than
    // dereferencing null.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    return iface ? iface->text(which) : QStringLiteral("<no accessible interface>");
}

// The Name text is what a screen reader announces for a control; most checks below compare it with
// the caption drawn on screen.
QString nameOf(QObject* control) {
    return accessibleText(control, QAccessible::Name);
}

// Keeps only each event's name, in the order recorded, so a whole sequence of announcements can be
// compared with one QStringList.
QStringList names(const QList<AccessibilityEvents::Event>& events) {
    QStringList texts;
    for (const auto& e : events) {
        texts << e.name;
    }
    return texts;
}

// The accessible texts are checked against the visible ones. The list's name equals its column
// header, and its description is its tooltip. The second half checks that the drawn captions are
// unchanged, for example the choose button still draws "..." while only its description says what
// it does.
TEST(WindowAccessibility, ControlsAreNamedAndDescribedAndCaptionsStay) {
    WindowFixture f;
    MainWindow& w = f.start();
    FileListView& list = fileListView(w);
    EXPECT_EQ(nameOf(&list), "PDF File(s)");
    EXPECT_EQ(accessibleText(&list, QAccessible::Description), list.toolTip());
    EXPECT_TRUE(list.toolTip().startsWith("Drag and drop files here."))
        << list.toolTip().toStdString();
    EXPECT_EQ(nameOf(&outputFolderEdit(w)), "Save results to this folder:");
    QPushButton& choose = button(w, "chooseFolderButton");
    EXPECT_EQ(accessibleText(&choose, QAccessible::Description), "Choose the output folder");
    EXPECT_EQ(nameOf(&progressBar(w)), "Progress Bar");

    // What is drawn stays as it was.
    EXPECT_EQ(choose.text(), "...");
    EXPECT_EQ(saveOption(w, SaveOption::ToFolder).text(), "Save results to this folder:");
    EXPECT_EQ(fileList(w).headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "PDF File(s)");
    EXPECT_EQ(progressBar(w).text(), "Progress Bar");
    EXPECT_EQ(progressBar(w).value(), 0);
}

// The bar's accessible name follows its text; each change of the text and of the drawn
// value reaches the accessibility bridges.
TEST(WindowAccessibility, TheBarAnnouncesItsTextAndValue) {
    // The window owns the bar and deletes it when the test ends, so the bar is never deleted
    // directly.
    QWidget window;
    auto* bar = new ProgressBar(&window);
    window.show();
    // Created after show(), so the counts below (one name change, one value change) cover only the
    // calls this test makes.
    AccessibilityEvents events;

    bar->setBarText("Processing: a.pdf");
    EXPECT_EQ(bar->text(), "Processing: a.pdf");
    EXPECT_EQ(nameOf(bar), "Processing: a.pdf");
    EXPECT_EQ(names(events.about(bar, QAccessible::NameChanged)),
              QStringList({"Processing: a.pdf"}));

    // The value change is announced as a ValueChanged event that carries the new number, 50.
    bar->setBarValue(50);
    const auto values = events.about(bar, QAccessible::ValueChanged);
    ASSERT_EQ(values.size(), 1);
    EXPECT_EQ(values[0].value.toInt(), 50);
    EXPECT_EQ(bar->value(), 50);

    // Nothing is announced when nothing changes.
    bar->setBarText("Processing: a.pdf");
    // 50.2 is drawn as 50, the same as before, so no second ValueChanged event is expected.
    // Announcements follow the drawn integer value, not the raw one.
    bar->setBarValue(50.2);
    EXPECT_EQ(events.about(bar, QAccessible::NameChanged).size(), 1);
    EXPECT_EQ(events.about(bar, QAccessible::ValueChanged).size(), 1);
}

// The window with a stand-in converter that waits until the test lets it go on.
class BarDuringARun : public WindowRunFixture {
protected:
    // The converter waits for the test's go signal and then writes a DjVu result. One source,
    // slow.pdf, is in the list, so a run covers exactly one file.
    void SetUp() override {
        startWindow();
        w->show();
        installConverter(kWaitForGo + fake::kWriteDjvu);
        addSource("slow.pdf");
    }
};

TEST_F(BarDuringARun, TheNameIsTheDrawnTextBeforeDuringAndAfter) {
    ProgressBar& bar = progressBar(*w);
    EXPECT_EQ(nameOf(&bar), "Progress Bar");
    AccessibilityEvents events;

    // With a 60000 ms interval no poll happens while the test waits for the started file. The
    // first name checked is therefore the plain processing text, without a waiting counter.
    conversionRun(*w).setPollInterval(60000);  // no poll until the converter runs
    startRun();
    ASSERT_TRUE(fake::waitForFile(converterFolder() + "/started"));
    EXPECT_EQ(nameOf(&bar), "Processing: slow.pdf");
    EXPECT_EQ(bar.text(), "Processing: slow.pdf");

    // The waiting counter, and the slow advance of the bar at the 200th poll.
    conversionRun(*w).setPollInterval(1);
    // barValue() can go above 100 (the last check expects 110, drawn as a full bar). Waiting for a
    // value over 100 means the slow advance has begun, so the counter in the name has passed 150.
    ASSERT_TRUE(fake::waitUntil([&] { return bar.barValue() > 100; }));
    const QString waiting = nameOf(&bar);
    EXPECT_TRUE(waiting.startsWith("Processing: slow.pdf, Please wait.. "))
        << waiting.toStdString();
    // The counter is the last space-separated word; for "Processing: slow.pdf, Please wait.. 173"
    // this gives 173.
    EXPECT_GE(waiting.section(' ', -1).toInt(), 150) << waiting.toStdString();
    EXPECT_EQ(waiting, bar.text());

    letConverterGo();
    ASSERT_TRUE(runEnded());
    EXPECT_EQ(f.dialogs.messageTexts(), QStringList({"Done."}));
    EXPECT_EQ(nameOf(&bar), "Progress Bar");
    EXPECT_EQ(bar.text(), "Progress Bar");

    // Every text was announced in turn, each waiting count once.
    const QStringList announced = names(events.about(&bar, QAccessible::NameChanged));
    // At least four texts are expected: the start text, counts 0 and 1, and the final caption. How
    // many counts fall in between depends on timing, so only the ends and the sampled text are
    // pinned.
    ASSERT_GE(announced.size(), 4);
    EXPECT_EQ(announced.first(), "Processing: slow.pdf");
    EXPECT_EQ(announced[1], "Processing: slow.pdf, Please wait.. 0");
    EXPECT_EQ(announced[2], "Processing: slow.pdf, Please wait.. 1");
    EXPECT_TRUE(announced.contains(waiting));
    EXPECT_EQ(announced.last(), "Progress Bar");
    // Only two value changes are expected: 100 when the bar first fills, and 0 when it is reset.
    // Raw values above 100 draw the same full bar, so they announce nothing.
    QList<int> values;
    for (const auto& e : events.about(&bar, QAccessible::ValueChanged)) {
        values << e.value.toInt();
    }
    EXPECT_EQ(values, QList<int>({100, 0}));  // 110 is drawn as a full bar, as 100 was
}

// Tab visits every control in the window's order; Enter, the keypad's Enter and Space run
// the focused command.
class WindowKeyboard : public ::testing::Test {
protected:
    // qWaitForWindowActive fails the setup if the window never becomes active. The focus moves and
    // key clicks below depend on an active window.
    void SetUp() override {
        w = &f.start();
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    WindowFixture f;
    MainWindow* w = nullptr;
};

TEST_F(WindowKeyboard, TabVisitsEveryControlInTheWindowsOrder) {
    for (const char* t : {"/a.pdf", "/b.pdf", "/c.pdf"}) {
        fileList(*w).addRow(t);
    }
    fileListView(*w).setSelectedRow(0);
    fileListView(*w).setFocus();
    QStringList visited;
    // Focus is recorded before each of the ten Tab presses. Nine controls are visited, and the
    // tenth entry shows focus wrapping back to the list.
    for (int i = 0; i < 10; ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited,
              QStringList({"fileListView", "addFilesButton", "addFolderButton", "startButton",
                           "clearListButton", "loadSamplesButton", "outputFolderEdit",
                           "chooseFolderButton", "saveToFolderOption", "fileListView"}))
        << visited.join(' ').toStdString();
}

TEST_F(WindowKeyboard, EnterAndSpaceRunTheFocusedCommand) {
    ScriptedDialogs& d = f.dialogs;
    // Start with an empty list shows an Ok message, and loading samples asks a Yes/No question.
    // Counting messages by their buttons tells the two commands apart.
    auto messagesWith = [&](MessageButtons buttons) {
        return int(std::count_if(d.messages.begin(), d.messages.end(),
                                 [&](const auto& m) { return m.buttons == buttons; }));
    };
    int clears = 0;
    // Clearing shows no dialog, so it is counted through the model's reset signal.
    QObject::connect(&fileList(*w), &FileListModel::modelReset, [&] { ++clears; });
    struct Case {
        const char* button;
        std::function<int()> runs;  // grows by one each time the command runs
    };
    const std::vector<Case> cases = {
        {"addFilesButton", [&] { return int(d.fileDialogs.size()); }},
        {"addFolderButton", [&] { return int(d.inputs.size()); }},
        {"startButton", [&] { return messagesWith(MessageButtons::Ok); }},  // "No files added."
        {"clearListButton", [&] { return clears; }},
        {"loadSamplesButton", [&] { return messagesWith(MessageButtons::YesNo); }},
        {"chooseFolderButton", [&] { return int(d.browses.size()); }},
    };
    for (const Case& c : cases) {
        QPushButton& b = button(*w, c.button);
        b.setFocus();
        ASSERT_TRUE(b.hasFocus()) << c.button;
        // The count is read again for each button, because dialogs recorded by earlier buttons
        // stay in d.
        const int before = c.runs();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_EQ(c.runs(), before + 1) << c.button << " Enter";
        // KeypadModifier marks the key as the keypad's Enter rather than the main Return key.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(c.runs(), before + 2) << c.button << " keypad Enter";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(c.runs(), before + 3) << c.button << " Space";
        // Enter with a modifier, and a held-down Enter's repeats, run nothing.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        // The last argument, true, marks the press as an auto-repeat, as a held-down key sends.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString("\r"), true);
        QApplication::sendEvent(QApplication::focusWidget(), &repeat);
        EXPECT_EQ(c.runs(), before + 3) << c.button << " repeat";
    }
}

// An option chosen through the accessibility interface acts as one chosen with the mouse.
TEST(WindowAccessibility, ToggleActionChoosesAnOptionAndItIsStored) {
    WindowFixture f;
    MainWindow& w = f.start();
    // Goes through the action interface as an assistive tool would. It first checks that the
    // button offers the toggle action, then runs it.
    auto toggle = [](QRadioButton& option) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(&option);
        ASSERT_TRUE(iface && iface->actionInterface());
        const QString action = QAccessibleActionInterface::toggleAction();
        ASSERT_TRUE(iface->actionInterface()->actionNames().contains(action));
        iface->actionInterface()->doAction(action);
    };
    toggle(saveOption(w, SaveOption::BesideSource));
    EXPECT_TRUE(saveOption(w, SaveOption::BesideSource).isChecked());
    EXPECT_FALSE(saveOption(w, SaveOption::ToFolder).isChecked());
    EXPECT_FALSE(outputFolderFrame(w).isEnabled());
    // The two stored settings mirror the two options as "True" and "False". Choosing one option
    // stores True for it and False for the other.
    EXPECT_EQ(f.stored("Option1"), "False");
    EXPECT_EQ(f.stored("Option2"), "True");

    toggle(saveOption(w, SaveOption::ToFolder));
    EXPECT_TRUE(saveOption(w, SaveOption::ToFolder).isChecked());
    EXPECT_TRUE(outputFolderFrame(w).isEnabled());
    EXPECT_EQ(f.stored("Option1"), "True");
    EXPECT_EQ(f.stored("Option2"), "False");

    // The keyboard: Space on the focused option.
    QTest::keyClick(&saveOption(w, SaveOption::BesideSource), Qt::Key_Space);
    EXPECT_FALSE(outputFolderFrame(w).isEnabled());
    EXPECT_EQ(f.stored("Option2"), "True");
    // None of these choices, by action or by keyboard, shows a message.
    EXPECT_TRUE(f.dialogs.messages.empty());
}

// A real message box, read as an assistive tool reads it while it is open. Names such as
// "<b>.pdf" are shown as they are, not as formatting.
TEST(WindowAccessibility, MessageBoxTextsAreReadableAsWritten) {
    // The text written with \r\r is expected to be read with \n\n, and the tags around x must
    // reach the reader literally, since the label is checked to be plain text.
    const QString text = "Couldn't open /tmp/<b>x</b>.pdf\r\rsecond line";
    const QString shown = "Couldn't open /tmp/<b>x</b>.pdf\n\nsecond line";
    QString read;
    Qt::TextFormat format = Qt::AutoText;
    QString title;
    QTimer poll;
    int polls = 0;
    // exec() blocks while the modal box is open, so a timer polling every 5 ms runs inside the
    // box's event loop. It reads the box and closes it with Ok. The 2000-poll limit (at least 10
    // s) ends the wait if no box ever opens.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (++polls > 2000) {
                poll.stop();  // nothing opened: exec() has returned already
            }
            return;
        }
        poll.stop();
        title = box->windowTitle();
        // qt_msgbox_label is the object name Qt gives the label that holds a message box's text.
        if (auto* label = box->findChild<QLabel*>("qt_msgbox_label")) {
            format = label->textFormat();
            read = nameOf(label);
        }
        box->done(QMessageBox::Ok);
    });
    poll.start(5);
    QtDialogs dialogs;
    // The call returns Ok because the timer closes the box with QMessageBox::Ok.
    EXPECT_EQ(
        dialogs.messageBox(nullptr, text, "Tessarine", MessageButtons::Ok, MessageIcon::Warning),
        MessageResult::Ok);
    EXPECT_EQ(title, "Tessarine");
    EXPECT_EQ(format, Qt::PlainText);
    EXPECT_EQ(read, shown);
}

}  // namespace
