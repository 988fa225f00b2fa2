// SPDX-License-Identifier: GPL-3.0-or-later
// How the window is built: its look, its controls in their places, and what is attached to them.
#include "gui/MainWindow.h"

#include "gui/ConversionRun.h"
#include "gui/OutputOptions.h"
#include "gui/ProgressBar.h"
#include "gui/WindowAccessibility.h"
#include "gui/WindowPointer.h"
#include "gui/WindowUnits.h"
#include "gui/filelist/FileListModel.h"
#include "gui/filelist/FileListView.h"
#include "gui/filelist/RowReorder.h"

#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

// All four values are in twips and are converted separately. The geometry is relative to the
// widget's parent, so children of the group box or folder frame count from that parent's corner.
void place(QWidget* widget, int left, int top, int width, int height) {
    widget->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width),
                        twipsToPixels(height));
}

QFont arialBold(double points) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

}  // namespace

// The controls are made in the order they are tabbed through and read by screen readers.
void MainWindow::buildControls() {
    setWindowLook();
    buildListAndBar();
    buildButtons();
    buildSaveOptions();
    attachBehaviour();
    connectControls();
}

void MainWindow::setWindowLook() {
    // Minimise and close buttons are allowed, but there is no maximise button. Together with the
    // fixed size, the window cannot be resized.
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(twipsToPixels(8040), twipsToPixels(6750));
    setFont(arialBold(9));
    // The window fills its own background from the Window role, which is set to white here.
    // applySkin may later replace it with the button colour.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
}

void MainWindow::buildListAndBar() {
    // The model is a QObject child of the window, which owns it. The view is given the model
    // before it is placed.
    fileList_ = new FileListModel(this);
    fileList_->setObjectName(QStringLiteral("fileList"));
    fileListView_ = new FileListView(this);
    fileListView_->setObjectName(QStringLiteral("fileListView"));
    fileListView_->setModel(fileList_);
    place(fileListView_, 120, 120, 7800, 2535);
    fileListView_->setToolTip(QStringLiteral(
        "Drag and drop files here. Double-click item to remove it. Move | line to right and out "
        "of window to reveal full names."));

    progressBar_ = new ProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("progressBar"));
    place(progressBar_, 120, 6210, 7800, 405);
}

void MainWindow::buildButtons() {
    // Each button gets its object name, its position in twips and a larger bold font than the
    // window's 9 points. The two columns start at 120 and 4080 and are 3840 wide. 120 + 3840 + 120
    // = 4080, and 4080 + 3840 = 7920, which is the right edge of the list and of the full-width
    // buttons (120 + 7800).
    auto button = [this](const char* name, const QString& caption, int left, int top, int width,
                         int height) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        place(b, left, top, width, height);
        b->setFont(arialBold(11.25));
        return b;
    };
    addFilesButton_ =
        button("addFilesButton", QStringLiteral("Add PDF File(s)"), 120, 2750, 3840, 405);
    addFolderButton_ = button("addFolderButton", QStringLiteral("Add All PDF File(s) In Folder"),
                              4080, 2750, 3840, 405);
    startButton_ = button("startButton", QStringLiteral("Start Converting"), 120, 5685, 7800, 405);
    clearListButton_ =
        button("clearListButton", QStringLiteral("Clear List"), 120, 3260, 3840, 405);
    loadSamplesButton_ = button("loadSamplesButton", QStringLiteral("Load Sample/Example Files"),
                                4080, 3260, 3840, 405);
}

// The group box, radio buttons and folder frame are created in tab order. The frame's edit and
// button are placed relative to the frame, not the group.
void MainWindow::buildSaveOptions() {
    saveOptionGroup_ = new QGroupBox(QStringLiteral("Save Option"), this);
    saveOptionGroup_->setObjectName(QStringLiteral("saveOptionGroup"));
    place(saveOptionGroup_, 120, 3750, 7800, 1815);
    saveToFolderOption_ =
        new QRadioButton(QStringLiteral("Save results to this folder:"), saveOptionGroup_);
    saveToFolderOption_->setObjectName(QStringLiteral("saveToFolderOption"));
    place(saveToFolderOption_, 240, 300, 3615, 255);
    // ToFolder is checked before OutputOptions exists, so this toggle stores nothing. runStartUp
    // later applies the stored values.
    saveToFolderOption_->setChecked(true);
    outputFolderFrame_ = new QFrame(saveOptionGroup_);
    outputFolderFrame_->setObjectName(QStringLiteral("outputFolderFrame"));
    place(outputFolderFrame_, 480, 510, 6840, 810);
    outputFolderEdit_ = new QLineEdit(outputFolderFrame_);
    outputFolderEdit_->setObjectName(QStringLiteral("outputFolderEdit"));
    place(outputFolderEdit_, 240, 300, 5670, 345);
    chooseFolderButton_ = new QPushButton(QStringLiteral("..."), outputFolderFrame_);
    chooseFolderButton_->setObjectName(QStringLiteral("chooseFolderButton"));
    place(chooseFolderButton_, 6000, 300, 600, 345);
    chooseFolderButton_->setFont(arialBold(11.25));
    saveBesideSourceOption_ = new QRadioButton(
        QStringLiteral("Save results in folder of original file"), saveOptionGroup_);
    saveBesideSourceOption_->setObjectName(QStringLiteral("saveBesideSourceOption"));
    place(saveBesideSourceOption_, 240, 1410, 3615, 255);

    // The palette copied here is the window's palette at this moment, whose Window colour is
    // white.
    for (QWidget* w : optionGroupParts()) {
        w->setAutoFillBackground(true);
        w->setBackgroundRole(QPalette::Window);  // buttons would fill with the button colour
        w->setPalette(palette());
    }
}

// What the controls do beyond their own widgets: accessibility, pointers, the saved output
// options, row reordering and the conversion run.
void MainWindow::attachBehaviour() {
    // WindowAccessibility is a child of the window, which owns it. It is given the list, the
    // folder edit, the ToFolder option, the choose button and the controls in tab order.
    new WindowAccessibility({fileListView_,
                             outputFolderEdit_,
                             saveToFolderOption_,
                             chooseFolderButton_,
                             {fileListView_, addFilesButton_, addFolderButton_, startButton_,
                              clearListButton_, loadSamplesButton_, outputFolderEdit_,
                              chooseFolderButton_, saveToFolderOption_, saveBesideSourceOption_}},
                            this);

    // Hover pointer rules: the background and frames show the arrow, the buttons the hand.
    pointer_ = new WindowPointer(this, outputFolderEdit_, fileListView_->viewport());
    pointer_->watch({this, saveOptionGroup_, outputFolderFrame_, addFilesButton_, startButton_,
                     addFolderButton_, clearListButton_, loadSamplesButton_, chooseFolderButton_});

    // OutputOptions connects to the radio buttons and folder edit as it is built. From here on,
    // every toggle and text change is stored.
    outputOptions_ = new OutputOptions({saveToFolderOption_, saveBesideSourceOption_,
                                        outputFolderFrame_, outputFolderEdit_, chooseFolderButton_},
                                       *context_.settings, *context_.dialogs, this);
    outputOptions_->setObjectName(QStringLiteral("outputOptions"));

    // The row reorder callback puts the pointer back to the arrow, except while the hourglass
    // shows.
    rowReorder_ = std::make_unique<RowReorder>(
        *fileListView_, *fileList_, context_.programFile(QStringLiteral("drag.ico")),
        [this] { pointer_->setUnlessHourglass(Pointer::Default); });

    // The option and folder callbacks are lambdas, so the run reads the choices as they are when
    // it asks, not as they were when it was built. The run sets the window's busy state through
    // setState.
    conversionRun_ = new ConversionRun(
        ConversionRunUi{*context_.dialogs, this, *fileList_, *progressBar_, context_.programFolder,
                        [this] { return applicationTitle_; },
                        [this] { return outputOptions_->isChosen(SaveOption::ToFolder); },
                        [this] { return outputOptions_->isChosen(SaveOption::BesideSource); },
                        [this] { return outputFolderEdit_->text(); },
                        [this](WindowState state) { setState(state); }},
        this);
    conversionRun_->setObjectName(QStringLiteral("conversionRun"));
}
