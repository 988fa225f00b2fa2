// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/MainWindow.h"

#include "core/report/ErrorReport.h"
#include "core/report/ReportLocations.h"
#include "core/report/ReportSteps.h"
#include "core/samples/SampleRecord.h"
#include "core/scan/FileTests.h"
#include "core/scan/FolderScan.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/SettingsStore.h"
#include "gui/AfterFirstDrawing.h"
#include "gui/AppIcon.h"
#include "gui/ConversionRun.h"
#include "gui/OutputOptions.h"
#include "gui/ProgressBar.h"
#include "gui/StartUp.h"
#include "gui/WindowAccessibility.h"
#include "gui/WindowPointer.h"
#include "gui/WindowUnits.h"
#include "gui/filelist/AddFilesCommand.h"
#include "gui/filelist/AddFolderCommand.h"
#include "gui/filelist/FileListModel.h"
#include "gui/filelist/FileListView.h"
#include "gui/filelist/RowReorder.h"
#include "gui/samples/SampleLoader.h"
#include "gui/shared/Dialogs.h"
#include "platform/FileSystem.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

// The member initialisers run in the order the members are declared, not the order written here.
// context_ is declared before reporter_, so reporter_ is built from the moved-in context's
// dialogs. Moving reporter_ above context_ in the header would hand it a moved-from context.
MainWindow::MainWindow(AppContext context, QWidget* parent)
    : QWidget(parent),
      context_(std::move(context)),
      reporter_(*context_.dialogs, this),
      applicationTitle_(productName()) {
    // Every control, handler connection and helper object exists once the constructor returns.
    // Settings are only read and applied later, by runStartUp.
    buildControls();
}

MainWindow::~MainWindow() = default;

QList<QWidget*> MainWindow::optionGroupParts() const {
    return {saveOptionGroup_, outputFolderFrame_, saveToFolderOption_, saveBesideSourceOption_};
}

// This runs last in buildControls. startButton_ is connected with conversionRun_ as the receiver,
// so attachBehaviour must have created that object first. The rowReorder_ lambdas dereference it
// only when a signal arrives.
void MainWindow::connectControls() {
    connect(fileListView_, &FileListView::doubleClickedAnywhere, this,
            &MainWindow::removeSelectedRow);
    connect(fileListView_, &FileListView::deletePressed, this, &MainWindow::removeSelectedRow);
    connect(fileListView_, &FileListView::moveSelectedRowPressed, this,
            [this](int step) { rowReorder_->moveSelectedRow(step); });
    connect(fileListView_, &FileListView::itemClicked, this,
            [this] { rowReorder_->pickUpClickedRow(); });
    connect(fileListView_, &FileListView::mouseDown, this, [this] { rowReorder_->pressButton(); });
    connect(fileListView_, &FileListView::mouseMoved, this,
            [this](const QPoint& at) { rowReorder_->movePointer(at); });
    connect(fileListView_, &FileListView::mouseUp, this, [this] { rowReorder_->releaseButton(); });
    connect(fileListView_, &FileListView::pathsDropped, this, &MainWindow::addDroppedPaths);

    connect(addFilesButton_, &QPushButton::clicked, this,
            [this] { addFilesFromDialog(*context_.dialogs, this, applicationTitle_, *fileList_); });
    connect(addFolderButton_, &QPushButton::clicked, this, &MainWindow::addFolder);
    connect(startButton_, &QPushButton::clicked, conversionRun_, &ConversionRun::start);
    connect(clearListButton_, &QPushButton::clicked, this, &MainWindow::clearList);
    connect(loadSamplesButton_, &QPushButton::clicked, this, &MainWindow::loadSampleFiles);
}

// The pointer follows the state: Busy shows the hourglass, and any other state returns to the
// default arrow. That can overwrite a hand set by the hover rules.
void MainWindow::setState(WindowState state) {
    state_ = state;
    pointer_->set(state == WindowState::Busy ? Pointer::Hourglass : Pointer::Default);
}

Pointer MainWindow::mousePointer() const {
    return pointer_->value();
}

void MainWindow::setMousePointer(Pointer pointer) {
    pointer_->set(pointer);
}

// A single function-static timer is shared by every caller in the program. With calls at 0, 5 and
// 16 ms, the first runs the event loop (the timer is not yet valid), the second returns at once (5
// < 15), and the third runs it again (16 ≥ 15) and restarts the timer.
void MainWindow::processPendingEvents() {
    static QElapsedTimer sinceLast;
    if (sinceLast.isValid() && sinceLast.elapsed() < kPendingEventsIntervalMs) {
        return;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    sinceLast.start();
}

// Each step runs through proc, which reports a failure under the StartUp location. The steps run
// in the order written. The skin comes first, and the stored options are restored only after the
// controls and OutputOptions exist.
void MainWindow::runStartUp() {
    ReportingProcedure proc(reporter_, reportLocation(ReportSite::StartUp));
    proc.step(StartUpStep::ApplySkin, [&] { applySkin(); });
    const QString cursorFile = context_.programFile(QStringLiteral("HAND-M.CUR"));
    // The hand cursor is loaded only when its file exists beside the program. Otherwise the step
    // is skipped and the pointers keep their defaults.
    if (proc.test(StartUpStep::CheckHandCursorFile,
                  [&] { return fileSystem().pathExists(cursorFile); })) {
        proc.step(StartUpStep::LoadHandCursor, [&] { pointer_->loadCustomPointer(cursorFile); });
    }
    proc.step(StartUpStep::OpenHomePageByChance, [&] { openHomePageByChance(); });
    recordSamplesAtStartUp(sampleRecord(), proc);
    proc.step(StartUpStep::SetTitleIconAndApplicationTitle, [&] {
        setWindowTitle(productName());
        setWindowIcon(drawApplicationIcon());
        updateApplicationTitle();
    });
    proc.step(StartUpStep::AddListColumn,
              [&] { fileList_->addColumn(QStringLiteral("PDF File(s)")); });
    proc.step(StartUpStep::SetColumnWidth,
              [&] { fileListView_->header()->resizeSection(0, twipsToPixels(7300)); });
    // Setting the text fires textChanged, which OutputOptions stores. So the folder read here, or
    // the desktop folder when nothing is stored, is written back to the settings at once.
    proc.step(StartUpStep::RestoreOutputFolder, [&] {
        const QString desktop = desktopFolder();
        outputFolderEdit_->setText(context_.settings->read(SettingsKey::OutputFolder, desktop));
    });
    // The defaults are 1 for SaveToFolder and 0 for SaveBesideSource. ToFolder is applied before
    // BesideSource. With stored 0 and 1, ToFolder is first cleared without a store, and checking
    // BesideSource then stores both values. With 1 and 0, ToFolder is already checked, so
    // setOption stores the options itself.
    proc.step(StartUpStep::RestoreSaveToFolder, [&] {
        const bool value =
            SettingsStore::toBoolean(context_.settings->read(SettingsKey::SaveToFolder, 1));
        outputOptions_->setOption(SaveOption::ToFolder, value);
    });
    proc.step(StartUpStep::RestoreSaveBesideSource, [&] {
        const bool value =
            SettingsStore::toBoolean(context_.settings->read(SettingsKey::SaveBesideSource, 0));
        outputOptions_->setOption(SaveOption::BesideSource, value);
    });
    // The folder box is enabled by the option actually checked after both restores, not by the
    // stored value alone.
    if (proc.test(StartUpStep::CheckSaveToFolder,
                  [&] { return outputOptions_->isChosen(SaveOption::ToFolder); })) {
        proc.step(StartUpStep::EnableFolderBox, [&] { outputFolderFrame_->setEnabled(true); });
    } else {
        proc.step(StartUpStep::DisableFolderBox, [&] { outputFolderFrame_->setEnabled(false); });
    }
    // In the background: whether the converter takes -j is known before the first run. The
    // question waits for the window's first drawing: the answer is not needed before a
    // click, and the child's start would delay the drawing.
    new AfterFirstDrawing(conversionRun_, this, [run = conversionRun_] { run->askConverter(); });
}

// The context's file system is used when one is set; otherwise the native one is used.
FileSystem& MainWindow::fileSystem() const {
    return context_.fileSystem ? *context_.fileSystem : FileSystem::native();
}

// The scan reports through the window's reporter. Its callbacks add one row or several rows to the
// list and let pending events run between files. Each call builds a fresh context.
ScanContext MainWindow::scanContext() {
    return ScanContext{fileSystem(), reporter_,
                       [this](const QString& path) { fileList_->addRow(path); },
                       [] { processPendingEvents(); },
                       [this](const QStringList& paths) { fileList_->addRows(paths); }};
}

// Sample records use the same file system and settings as the window, and let pending events run
// while they work.
SampleRecord MainWindow::sampleRecord() {
    return SampleRecord{fileSystem(), *context_.settings, context_.programFolder,
                        [] { processPendingEvents(); }};
}

// The remembered folder goes in and is read back out of the same ui value. The next "Add All PDF
// File(s) In Folder" then starts from the folder chosen this time.
void MainWindow::addFolder() {
    AddFolderUi ui{*context_.dialogs,
                   *context_.settings,
                   this,
                   applicationTitle_,
                   [this](WindowState state) { setState(state); },
                   scanContext(),
                   rememberedFolder_};
    addFolderFromDialogs(ui);
    rememberedFolder_ = ui.rememberedFolder;
}

void MainWindow::loadSampleFiles() {
    const SampleLoadUi ui{sampleRecord(), *context_.dialogs, *context_.desktop, this,
                          applicationTitle_};
    loadSamples(ui, *fileList_);
}

void MainWindow::addDroppedPaths(const QStringList& paths) {
    // Paths that vanished before the drop are skipped without a word: the user sees what
    // the list gained.
    addPaths(paths, nullptr);
}

// The warning is shown only when something failed. It lists one "path (reason)" per line, after
// every usable path has already been added.
void MainWindow::addStartPaths(const QStringList& paths) {
    QStringList notAdded;
    addPaths(paths, &notAdded);
    if (notAdded.isEmpty()) {
        return;
    }
    context_.dialogs->messageBox(
        this, QStringLiteral("These could not be added:\n\n") + notAdded.join(u'\n'),
        applicationTitle_, MessageButtons::Ok, MessageIcon::Warning);
}

// A single reporting procedure covers the whole batch. Each folder scan reports under the
// FolderScan location.
void MainWindow::addPaths(const QStringList& paths, QStringList* notAdded) {
    // A dropped folder is scanned like "Add All PDF File(s) In Folder" with every file type;
    // anything else is added as it was dropped. Failures outside the scan's own handling are
    // reported like the scan's.
    ReportingProcedure proc(reporter_, reportLocation(ReportSite::FolderScan));
    const ScanContext scan = scanContext();
    for (const QString& path : paths) {
        // The reachability check runs only for start paths. For a missing entry,
        // unusableNameReason is asked first, and its text wins when it is not empty. For example,
        // a vanished file gives "<native path> (reason from the file system)".
        if (notAdded) {
            if (const auto failure = fileSystem().unreachableReason(path)) {
                const QString nameReason =
                    failure->code == SystemError::NotFound ? unusableNameReason(path) : QString();
                *notAdded << QStringLiteral("%1 (%2)").arg(
                    QDir::toNativeSeparators(path),
                    nameReason.isEmpty() ? failure->reason : nameReason);
                continue;
            }
        }
        // A negative attribute value means the entry could not be read now. It is skipped
        // silently, which also covers an entry that vanished after the check above.
        const int attributes = fileSystem().attributes(path);
        if (attributes < 0) {
            continue;
        }
        // A path counts as a folder only when the file system and its attributes both say so. It
        // is then scanned with "*.*", so every file type is taken. Anything else, including a file
        // of any type, is added as one row.
        if (fileSystem().isFolder(path) && (attributes & FileAttribute::Folder)) {
            addFolderTreeFiles(path, QStringLiteral("*.*"), scan, proc);
        } else {
            fileList_->addRow(path);
        }
    }
}

// Without a usable skin file, the window keeps the white look from setWindowLook.
void MainWindow::applySkin() {
    const QString skin = context_.programFile(QStringLiteral("x/o.cjs"));
    if (!isUsableSkinFile(skin)) {
        return;
    }
    // The window background takes the application's button colour. The option group parts fill
    // their own backgrounds, so each needs the same palette or it would stay white. The palette is
    // set before the style sheet is applied.
    QPalette face = palette();
    face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    setPalette(face);
    for (QWidget* w : optionGroupParts()) {
        w->setPalette(face);
    }
    QFile file(skin);
    if (!file.open(QIODevice::ReadOnly)) {
        raiseError(ErrorNumber::PermissionDenied);
    }
    setStyleSheet(QString::fromUtf8(file.readAll()));
}

void MainWindow::openHomePageByChance() {
    // A chance function from the context replaces the time-of-day draw when one is set. The home
    // page opens only when the draw gives 7.
    const int n = context_.drawChance ? context_.drawChance() : drawChanceFromTimeOfDay();
    if (n == 7) {
        context_.desktop->openUrl(homePageAddress());
    }
}

void MainWindow::updateApplicationTitle() {
    applicationTitle_ = applicationTitleFrom(productName());
}

// The window is centred in the primary screen's available area. For a 1920×1040 area at the
// origin, the centre is (959, 519), and a 536×450 window moves to (691, 294). Without a screen, it
// is shown wherever it already is.
void MainWindow::showCentred() {
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
}

// Nothing is removed while busy, from an empty list, or when no row is selected (a negative row).
void MainWindow::removeSelectedRow() {
    if (isBusy() || fileList_->count() == 0) {
        return;
    }
    const int row = fileListView_->selectedRow();
    if (row < 0) {
        return;
    }
    fileList_->removeAt(row);
}

// endIf ends the procedure while a run is busy, so the list is left untouched.
void MainWindow::clearList() {
    ReportingProcedure proc(reporter_, reportLocation(ReportSite::ClearList));
    if (proc.endIf(ClearListStep::RefuseWhileBusy, [&] { return isBusy(); })) {
        return;
    }
    proc.step(ClearListStep::RemoveAllRows, [&] { fileList_->clear(); });
}

// The run is stopped before the event is accepted. endProgram is called only when the context
// provides one.
void MainWindow::closeEvent(QCloseEvent* event) {
    // A run in progress ends with its converter; the program then quits as usual.
    conversionRun_->stop();
    event->accept();
    if (context_.endProgram) {
        context_.endProgram();
    }
}
