// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "gui/AppContext.h"
#include "gui/WindowUnits.h"
#include "gui/shared/DialogReporter.h"
#include "gui/shared/WindowState.h"

#include <QWidget>

#include <memory>

class ConversionRun;
class FileListModel;
class FileListView;
class FileSystem;
class OutputOptions;
class ProgressBar;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class RowReorder;
class WindowPointer;
struct SampleRecord;
struct ScanContext;

// The program's one window. It owns the controls and wires their events to the handlers;
// what the handlers do lives in the subsystems. Every control carries an object name
// (its member's name without the trailing underscore) by which tests find it.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(AppContext context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence; run once before the window is shown.
    void runStartUp();
    // Shows the window centred on the screen.
    void showCentred();
    // Files and folders dropped on the list, in the order the drag source gave them; also
    // the paths the program was started with ("Open With", see WindowStart).
    void addDroppedPaths(const QStringList& paths);
    // The paths the program was started with, added as a drop adds them; but a path that
    // leads to no file or folder (missing, a link to nothing, behind a folder the user may
    // not search, a name that is no valid UTF-8) is named with its reason, all such paths in
    // one warning after the others have been added. The paths are only read, never
    // written; anyone may change them meanwhile: an entry that goes between the check and
    // the adding is skipped as a drop skips it, and a folder is scanned as a drop scans it.
    void addStartPaths(const QStringList& paths);

    // Whether the window is busy with long work (see WindowState). Busy shows the
    // hourglass, idle the arrow.
    WindowState state() const { return state_; }
    void setState(WindowState state);
    bool isBusy() const { return state_ == WindowState::Busy; }

    // The mouse pointer, which the hover rules change unless the hourglass shows.
    Pointer mousePointer() const;
    void setMousePointer(Pointer pointer);

    // The title of message and input boxes that name no title of their own.
    QString applicationTitle() const { return applicationTitle_; }
    const AppContext& context() const { return context_; }

    // Lets pending window events run (long work calls this between steps): at once on the
    // first call, then once every kPendingEventsIntervalMs, which keeps the window drawn and
    // answering without paying for the event loop on every character or file.
    static void processPendingEvents();
    static constexpr int kPendingEventsIntervalMs = 15;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void setWindowLook();
    void buildListAndBar();
    void buildButtons();
    void buildSaveOptions();
    void attachBehaviour();
    // The option group and the parts of it that paint their own background.
    QList<QWidget*> optionGroupParts() const;
    void connectControls();
    void applySkin();
    void openHomePageByChance();
    void updateApplicationTitle();
    FileSystem& fileSystem() const;
    ScanContext scanContext();
    SampleRecord sampleRecord();

    // Adds the paths as a drop does. With `notAdded`, a path that leads to no entry is not
    // skipped in silence but given there as "path (reason)".
    void addPaths(const QStringList& paths, QStringList* notAdded);

    // Handlers of the controls.
    void addFolder();
    void loadSampleFiles();
    void clearList();
    void removeSelectedRow();

    AppContext context_;
    DialogReporter reporter_;

    FileListModel* fileList_ = nullptr;
    FileListView* fileListView_ = nullptr;
    ProgressBar* progressBar_ = nullptr;
    QPushButton* addFilesButton_ = nullptr;
    QPushButton* addFolderButton_ = nullptr;
    QPushButton* startButton_ = nullptr;
    QPushButton* clearListButton_ = nullptr;
    QPushButton* loadSamplesButton_ = nullptr;
    QGroupBox* saveOptionGroup_ = nullptr;
    QRadioButton* saveToFolderOption_ = nullptr;
    QFrame* outputFolderFrame_ = nullptr;
    QLineEdit* outputFolderEdit_ = nullptr;
    QPushButton* chooseFolderButton_ = nullptr;
    QRadioButton* saveBesideSourceOption_ = nullptr;
    OutputOptions* outputOptions_ = nullptr;
    ConversionRun* conversionRun_ = nullptr;
    std::unique_ptr<RowReorder> rowReorder_;

    WindowPointer* pointer_ = nullptr;
    WindowState state_ = WindowState::Idle;
    QString applicationTitle_;
    QString rememberedFolder_;  // the folder last chosen for "Add All PDF File(s) In Folder"
};
