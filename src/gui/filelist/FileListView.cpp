// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/filelist/FileListView.h"

#include <QDir>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

FileListView::FileListView(QWidget* parent) : QTableView(parent) {
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Rows are fixed at the font's height plus 4 pixels. RowReorder takes this height as the size
    // of its edge-scroll band.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    header()->setHighlightSections(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the list for the next control instead of walking its rows.
    setTabKeyNavigation(false);
    // Paths are never shortened. A long path widens what can be scrolled, one pixel at a time.
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
    // Without stretching, the column keeps the width the user dragged its divider to.
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    // Rows are reordered by the window's own handlers; the list starts no drag of its own.
    setDragEnabled(false);
    // Drops are delivered to the viewport, so it must accept them as well as the view.
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    // Tracking lets move events arrive with no button held, so mouseMoved also reports plain
    // hovering.
    viewport()->setMouseTracking(true);
}

void FileListView::mousePressEvent(QMouseEvent* event) {
    // The base handler runs first, so the selection already shows the clicked row when the signals
    // arrive. mouseDown comes before itemClicked, so a handler that clears a pick-up on the press
    // can pick the row up again on the click.
    QTableView::mousePressEvent(event);
    emit mouseDown();
    if (indexAt(event->position().toPoint()).isValid()) {
        emit itemClicked();
    }
}

void FileListView::mouseMoveEvent(QMouseEvent* event) {
    // No rubber-band or drag selection: a held button drags the row's text instead.
    if (event->buttons() == Qt::NoButton) {
        QTableView::mouseMoveEvent(event);
    } else {
        event->accept();
    }
    emit mouseMoved(event->position().toPoint());
}

void FileListView::mouseReleaseEvent(QMouseEvent* event) {
    QTableView::mouseReleaseEvent(event);
    emit mouseUp();
}

// Single selection gives at most one selected row, so the first one is the answer.
int FileListView::selectedRow() const {
    if (!selectionModel()) {
        return -1;
    }
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

void FileListView::setSelectedRow(int row) {
    // A row outside the model, or a view with no model, leaves the selection as it is.
    if (!model() || row < 0 || row >= model()->rowCount()) {
        return;
    }
    const QModelIndex index = model()->index(row, 0);
    selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void FileListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The base handler is skipped, so nothing is edited. The signal fires on a row or on the empty
    // area alike.
    event->accept();
    emit doubleClickedAnywhere();
}

void FileListView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete) {
        event->accept();
        emit deletePressed();
        return;
    }
    const bool up = event->key() == Qt::Key_Up;
    if ((up || event->key() == Qt::Key_Down) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        event->accept();
        emit moveSelectedRowPressed(up ? -1 : 1);
        return;
    }
    QTableView::keyPressEvent(event);
}

bool FileListView::offersLocalFiles(const QMimeData* data) {
    if (!data || !data->hasUrls()) {
        return false;
    }
    const QList<QUrl> urls = data->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl& url) { return url.isLocalFile(); });
}

void FileListView::dragEnterEvent(QDragEnterEvent* event) {
    // Enter and move must both accept the drag; otherwise no drop is delivered.
    if (offersLocalFiles(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void FileListView::dragMoveEvent(QDragMoveEvent* event) {
    if (offersLocalFiles(event->mimeData())) {
        event->acceptProposedAction();
    } else {
        event->ignore();
    }
}

void FileListView::dropEvent(QDropEvent* event) {
    if (!offersLocalFiles(event->mimeData())) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    QStringList paths;
    // Non-local addresses in a mixed drop are skipped. Local paths get the system's separators, as
    // openFiles gives them.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile()) {
            paths << QDir::toNativeSeparators(url.toLocalFile());
        }
    }
    emit pathsDropped(paths);
}
