#pragma once

#include <QString>

#include <functional>

class Dialogs;
class FileListModel;
class ProgressBar;
class QWidget;

// What "Start Converting" reads and writes on the window.
struct ConversionRunUi {
    Dialogs& dialogs;
    QWidget* window;
    FileListModel& list;
    ProgressBar& bar;
    QString programFolder;
    std::function<QString()> applicationTitle;
    std::function<bool()> option1;        // "Save results to this folder:"
    std::function<bool()> option2;        // "Save results in folder of original file"
    std::function<QString()> folderText;  // Text1
    std::function<void(int)> setPointer;  // the window's mouse pointer
    std::function<void()> processEvents;  // lets pending window events run
};

// "Start Converting": converts every row of the list in list order, one file at a time,
// with the progress on the bar, and ends with "Done." or with what failed.
class ConversionRun {
public:
    explicit ConversionRun(ConversionRunUi ui);

    void PushButton2_Click();

    // True while a run is in progress; a second click then does nothing.
    bool IsBusy = false;
    // The command line of the last file, as the user would type it.
    QString lastCommandLine() const { return commandLine_; }

    static QString noSaveOptionMessage();

private:
    void convertRow(int position, class OutputClaims& claims, class RunReport& report,
                    class ReportingProcedure& proc);

    ConversionRunUi ui_;
    QString commandLine_;
};
