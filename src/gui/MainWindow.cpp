#include "gui/MainWindow.h"

#include "gui/AppIcon.h"
#include "core/report/ErrorReport.h"
#include "core/report/ReportLocations.h"
#include "core/settings/SettingsKeys.h"
#include "gui/samples/SampleLoader.h"
#include "gui/ProgressBar.h"
#include "core/settings/SettingsStore.h"
#include "gui/StartUp.h"
#include "gui/ConversionRun.h"
#include "gui/OutputOptions.h"
#include "gui/filelist/AddFilesCommand.h"
#include "gui/filelist/AddFolderCommand.h"
#include "gui/filelist/FileListModel.h"
#include "gui/filelist/FileListView.h"
#include "core/scan/FolderScan.h"
#include "gui/filelist/RowReorder.h"
#include "gui/Dialogs.h"
#include "platform/FileSystem.h"
#include "gui/WindowUnits.h"
#include "core/samples/SampleRecord.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

namespace {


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

// A cursor file: the image through Qt's reader, the hot spot from the file's directory.
QCursor loadCursorFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        raiseError(ErrorNumber::FileNotFound);
    }
    const QByteArray data = file.readAll();
    QPixmap image;
    const bool isCursor = data.size() >= 22 && data[2] == 2 && data[3] == 0;
    if (!image.loadFromData(data, isCursor ? "CUR" : nullptr) || image.isNull()) {
        throw RuntimeError(ErrorNumber::InvalidPicture, QStringLiteral("Invalid picture"));
    }
    int hotX = -1;
    int hotY = -1;
    if (isCursor) {
        hotX = static_cast<uchar>(data[10]) | (static_cast<uchar>(data[11]) << 8);
        hotY = static_cast<uchar>(data[12]) | (static_cast<uchar>(data[13]) << 8);
    }
    return QCursor(image, hotX, hotY);
}

}  // namespace

MainWindow::MainWindow(AppContext context, QWidget* parent)
    : QWidget(parent),
      context_(std::move(context)),
      reporter_(*context_.dialogs, this),
      applicationTitle_(productName()) {
    buildControls();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls() {
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(twipsToPixels(8040), twipsToPixels(6750));
    setFont(arialBold(9));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);

    list = new FileListModel(this);
    ListView1 = new FileListView(this);
    ListView1->setModel(list);
    place(ListView1, 120, 120, 7800, 2535);
    ListView1->setToolTip(QStringLiteral(
        "Drag and drop files here. Double-click item to remove it. Move | line to right and out "
        "of window to reveal full names."));

    ProgressBar1 = new ProgressBar(this);
    place(ProgressBar1, 120, 6210, 7800, 405);

    auto button = [this](const QString& caption, int left, int top, int width, int height) {
        auto* b = new QPushButton(caption, this);
        place(b, left, top, width, height);
        b->setFont(arialBold(11.25));
        return b;
    };
    PushButton1 = button(QStringLiteral("Add PDF File(s)"), 120, 2750, 3840, 405);
    PushButton4 = button(QStringLiteral("Add All PDF File(s) In Folder"), 4080, 2750, 3840, 405);
    PushButton2 = button(QStringLiteral("Start Converting"), 120, 5685, 7800, 405);
    PushButton6 = button(QStringLiteral("Clear List"), 120, 3260, 3840, 405);
    PushButton7 = button(QStringLiteral("Load Sample/Example Files"), 4080, 3260, 3840, 405);

    Frame1 = new QGroupBox(QStringLiteral("Save Option"), this);
    place(Frame1, 120, 3750, 7800, 1815);
    Option1 = new QRadioButton(QStringLiteral("Save results to this folder:"), Frame1);
    place(Option1, 240, 300, 3615, 255);
    Option1->setChecked(true);
    Frame4 = new QFrame(Frame1);
    place(Frame4, 480, 510, 6840, 810);
    Text1 = new QLineEdit(Frame4);
    place(Text1, 240, 300, 5670, 345);
    PushButton9 = new QPushButton(QStringLiteral("..."), Frame4);
    place(PushButton9, 6000, 300, 600, 345);
    PushButton9->setFont(arialBold(11.25));
    Option2 = new QRadioButton(QStringLiteral("Save results in folder of original file"), Frame1);
    place(Option2, 240, 1410, 3615, 255);

    for (QWidget* w : {static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame4),
                       static_cast<QWidget*>(Option1), static_cast<QWidget*>(Option2)}) {
        w->setAutoFillBackground(true);
        w->setBackgroundRole(QPalette::Window);  // buttons would fill with the button colour
        w->setPalette(white);
    }

    setTabOrder(ListView1, PushButton1);
    setTabOrder(PushButton1, PushButton4);
    setTabOrder(PushButton4, PushButton2);
    setTabOrder(PushButton2, PushButton6);
    setTabOrder(PushButton6, PushButton7);
    setTabOrder(PushButton7, Text1);
    setTabOrder(Text1, PushButton9);
    setTabOrder(PushButton9, Option1);
    setTabOrder(Option1, Option2);

    // Hover pointer rules: the background and frames show the arrow, the buttons the hand.
    for (QWidget* w :
         {static_cast<QWidget*>(this), static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame4),
          static_cast<QWidget*>(PushButton1), static_cast<QWidget*>(PushButton2),
          static_cast<QWidget*>(PushButton4), static_cast<QWidget*>(PushButton6),
          static_cast<QWidget*>(PushButton7), static_cast<QWidget*>(PushButton9)}) {
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }

    outputOptions = new OutputOptions({Option1, Option2, Frame4, Text1, PushButton9},
                                      *context_.settings, *context_.dialogs, this);
    outputOptions->setParent(this);

    connect(ListView1, &FileListView::doubleClickedAnywhere, this, &MainWindow::ListView1_DblClick);
    connect(ListView1, &FileListView::keyDown, this, &MainWindow::ListView1_KeyDown);
    reorder = std::make_unique<RowReorder>(
        *ListView1, *list, context_.programFile(QStringLiteral("drag.ico")), [this] {
            if (!isBusyPointer()) {
                setMousePointer(Pointer::Default);
            }
        });
    connect(ListView1, &FileListView::itemClicked, this,
            [this] { reorder->ListView1_ItemClick(); });
    connect(ListView1, &FileListView::mouseDown, this, [this] { reorder->ListView1_MouseDown(); });
    connect(ListView1, &FileListView::mouseMoved, this,
            [this](const QPoint& at) { reorder->ListView1_MouseMove(at); });
    connect(ListView1, &FileListView::mouseUp, this, [this] { reorder->ListView1_MouseUp(); });
    connect(PushButton6, &QPushButton::clicked, this, &MainWindow::PushButton6_Click);
    conversionRun = new ConversionRun(
        ConversionRunUi{*context_.dialogs, this, *list, *ProgressBar1, context_.programFolder,
                        [this] { return applicationTitle_; },
                        [this] { return Option1->isChecked(); },
                        [this] { return Option2->isChecked(); }, [this] { return Text1->text(); },
                        [this](int value) { setMousePointer(value); }},
        this);
    connect(PushButton4, &QPushButton::clicked, this, &MainWindow::PushButton4_Click);
    connect(PushButton7, &QPushButton::clicked, this, &MainWindow::PushButton7_Click);
    connect(ListView1, &FileListView::pathsDropped, this, &MainWindow::ListView1_OLEDragDrop);
    connect(PushButton2, &QPushButton::clicked, this,
            [this] { conversionRun->start(); });
    connect(PushButton1, &QPushButton::clicked, this,
            [this] { PushButton1_Click(*context_.dialogs, this, applicationTitle_, *list); });
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove && !isBusyPointer()) {
        const bool overButton = qobject_cast<QPushButton*>(watched) != nullptr;
        // A move that a child passed up to its container is not a move over the container.
        auto* widget = static_cast<QWidget*>(watched);
        const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
        if (overButton || widget->childAt(at) == nullptr) {
            setMousePointer(overButton ? Pointer::Custom : Pointer::Default);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void MainWindow::setMousePointer(int value) {
    pointer_ = value;
    if (value == Pointer::Hourglass) {
        setCursor(Qt::WaitCursor);
        Text1->setCursor(Qt::WaitCursor);
        ListView1->viewport()->setCursor(Qt::WaitCursor);
        return;
    }
    Text1->setCursor(Qt::IBeamCursor);
    ListView1->viewport()->unsetCursor();
    if (value == Pointer::Custom && hasCustomPointer_) {
        setCursor(customPointer_);
    } else {
        unsetCursor();
    }
}

bool MainWindow::isBusyPointer() const {
    return pointer_ == Pointer::Hourglass;
}

void MainWindow::processPendingEvents() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void MainWindow::Form_Load() {
    ReportingProcedure proc(reporter_, reportLocation(ReportSite::StartUp));
    proc.step(100, [&] { ApplySkin(); });
    const QString cursorFile = context_.programFile(QStringLiteral("HAND-M.CUR"));
    if (proc.test(102, [&] { return PathExists(cursorFile); })) {
        proc.step(104, [&] {
            customPointer_ = loadCursorFile(cursorFile);
            hasCustomPointer_ = true;
        });
    }
    proc.step(106, [&] { OpenHomePageByChance(); });
    RecordSamplesAtStartup(sampleRecord(), proc);
    proc.step(130, [&] {
        setWindowTitle(productName());
        setWindowIcon(drawApplicationIcon());
        SetApplicationTitle();
    });
    proc.step(132, [&] { list->addColumn(QStringLiteral("PDF File(s)")); });
    proc.step(134, [&] { ListView1->header()->resizeSection(0, twipsToPixels(7300)); });
    proc.step(136, [&] {
        const QString desktop = GetDesktopFolder();
        Text1->setText(context_.settings->read(SettingsKey::OutputFolder, desktop));
    });
    proc.step(138, [&] {
        const bool value =
            SettingsStore::toBoolean(context_.settings->read(SettingsKey::SaveToFolder, 1));
        outputOptions->setOptionValue(Option1, value);
    });
    proc.step(140, [&] {
        const bool value =
            SettingsStore::toBoolean(context_.settings->read(SettingsKey::SaveBesideSource, 0));
        outputOptions->setOptionValue(Option2, value);
    });
    if (proc.test(142, [&] { return Option1->isChecked(); })) {
        proc.step(144, [&] { Frame4->setEnabled(true); });
    } else {
        proc.step(146, [&] { Frame4->setEnabled(false); });
    }
}

FileSystem& MainWindow::fileSystem() const {
    return context_.fileSystem ? *context_.fileSystem : FileSystem::native();
}

ScanContext MainWindow::scanContext() {
    return ScanContext{fileSystem(),
                       reporter_,
                       [this](const QString& path) { list->addRow(path); },
                       [] { processPendingEvents(); },
                       [this](const QStringList& paths) { list->addRows(paths); }};
}

SampleRecord MainWindow::sampleRecord() {
    return SampleRecord{fileSystem(), *context_.settings, context_.programFolder,
                        [] { processPendingEvents(); }};
}

void MainWindow::PushButton4_Click() {
    AddFolderUi ui{*context_.dialogs,
                   *context_.settings,
                   this,
                   applicationTitle_,
                   [this](int value) { setMousePointer(value); },
                   scanContext(),
                   rememberedFolder_};
    ::PushButton4_Click(ui);
    rememberedFolder_ = ui.rememberedFolder;
}

void MainWindow::PushButton7_Click() {
    const SampleLoadUi ui{sampleRecord(), *context_.dialogs, *context_.desktop, this,
                          applicationTitle_};
    loadSamples(ui, *list);
}

void MainWindow::ListView1_OLEDragDrop(const QStringList& paths) {
    // A dropped folder is scanned like "Add All PDF File(s) In Folder" with every file type;
    // anything else is added as it was dropped. Paths that vanished before the drop are
    // skipped. Failures outside the scan's own handling are reported like the scan's.
    ReportingProcedure proc(reporter_, reportLocation(ReportSite::FolderScan));
    const ScanContext scan = scanContext();
    for (const QString& path : paths) {
        const int attributes = fileSystem().attributes(path);
        if (attributes < 0) {
            continue;
        }
        if (fileSystem().isFolder(path) && (attributes & FileAttribute::Folder)) {
            AddFolderTreeFiles(path, QStringLiteral("*.*"), scan, proc);
        } else {
            list->addRow(path);
        }
    }
}

void MainWindow::ApplySkin() {
    const QString skin = context_.programFile(QStringLiteral("x/o.cjs"));
    if (!isUsableSkinFile(skin)) {
        return;
    }
    QPalette face = palette();
    face.setColor(QPalette::Window, QApplication::palette().color(QPalette::Button));
    setPalette(face);
    for (QWidget* w : {static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame4),
                       static_cast<QWidget*>(Option1), static_cast<QWidget*>(Option2)}) {
        w->setPalette(face);
    }
    QFile file(skin);
    if (!file.open(QIODevice::ReadOnly)) {
        raiseError(ErrorNumber::PermissionDenied);
    }
    setStyleSheet(QString::fromUtf8(file.readAll()));
}

void MainWindow::OpenHomePageByChance() {
    const int n = context_.drawChance ? context_.drawChance() : drawChanceFromTimeOfDay();
    if (n == 7) {
        context_.desktop->openUrl(homePageAddress());
    }
}

void MainWindow::SetApplicationTitle() {
    applicationTitle_ = applicationTitleFrom(productName());
}

void MainWindow::showCentred() {
    if (QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
}

void MainWindow::RemoveSelectedRow() {
    if (isBusyPointer() || list->count() == 0) {
        return;
    }
    const int position = ListView1->selectedPosition();
    if (position == 0) {
        return;
    }
    list->removeAt(position);
}

void MainWindow::ListView1_DblClick() {
    RemoveSelectedRow();
}

void MainWindow::ListView1_KeyDown(int keyCode, Qt::KeyboardModifiers) {
    if (keyCode == kDeleteKeyCode) {
        RemoveSelectedRow();
    }
}

void MainWindow::PushButton6_Click() {
    ReportingProcedure proc(reporter_, reportLocation(ReportSite::ClearList));
    if (proc.endIf(100, [&] { return isBusyPointer(); })) {
        return;
    }
    proc.step(100, [&] { list->clear(); });
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A run in progress ends with its converter; the program then quits as usual.
    conversionRun->stop();
    event->accept();
    if (context_.endProgram) {
        context_.endProgram();
    }
}
