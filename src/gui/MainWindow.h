#pragma once

#include "gui/AppContext.h"
#include "gui/DialogReporter.h"

#include <QCursor>
#include <QWidget>

#include <memory>

class FileListModel;
class FileListView;
class OutputOptions;
class ProgressBar;
class RowReorder;
class ConversionRun;
class QFrame;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

// The program's one window. It owns the controls and wires their events to the handlers;
// what the handlers do lives in the subsystems.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(AppContext context, QWidget* parent = nullptr);
    ~MainWindow() override;

    // The start-up sequence; run once before the window is shown.
    void Form_Load();
    // Shows the window centred on the screen.
    void showCentred();

    // Window pointer: 0 default arrow, 11 hourglass, 99 the custom hand image.
    int mousePointer() const { return pointer_; }
    void setMousePointer(int value);
    bool isBusyPointer() const;

    // The title of message and input boxes that name no title of their own.
    QString applicationTitle() const { return applicationTitle_; }
    const AppContext& context() const { return context_; }

    // File list handlers.
    void RemoveSelectedRow();
    void ListView1_DblClick();
    void ListView1_KeyDown(int keyCode, Qt::KeyboardModifiers shift);
    void PushButton6_Click();
    void PushButton4_Click();
    void PushButton7_Click();
    // Files and folders dropped on the list, in the order the drag source gave them.
    void ListView1_OLEDragDrop(const QStringList& paths);

    // Lets pending window events run (long work calls this between steps).
    static void processPendingEvents();

    // Controls, named as the window's designer named them.
    FileListView* ListView1 = nullptr;
    FileListModel* list = nullptr;
    ProgressBar* ProgressBar1 = nullptr;
    QPushButton* PushButton1 = nullptr;
    QPushButton* PushButton2 = nullptr;
    QPushButton* PushButton4 = nullptr;
    QPushButton* PushButton6 = nullptr;
    QPushButton* PushButton7 = nullptr;
    QPushButton* PushButton9 = nullptr;
    QGroupBox* Frame1 = nullptr;
    QFrame* Frame4 = nullptr;
    QRadioButton* Option1 = nullptr;
    QRadioButton* Option2 = nullptr;
    QLineEdit* Text1 = nullptr;
    OutputOptions* outputOptions = nullptr;
    std::unique_ptr<RowReorder> reorder;

    ConversionRun* conversionRun = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildControls();
    void ApplySkin();
    void OpenHomePageByChance();
    void SetApplicationTitle();
    FileSystem& fileSystem() const;
    struct ScanContext scanContext();
    struct SampleRecord sampleRecord();

    AppContext context_;
    DialogReporter reporter_;
    int pointer_ = 0;
    QCursor customPointer_;
    bool hasCustomPointer_ = false;
    QString applicationTitle_;
    QString rememberedFolder_;  // the folder last chosen for "Add All PDF File(s) In Folder"
};
