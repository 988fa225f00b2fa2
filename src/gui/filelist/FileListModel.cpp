// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/filelist/FileListModel.h"

#include <utility>

FileListModel::FileListModel(QObject* parent) : QAbstractTableModel(parent) {}

QString FileListModel::text(int row) const {
    // A row outside the list, including a negative one, gives the empty text, as the header
    // promises.
    return hasRow(row) ? rows_[row] : QString();
}

bool FileListModel::setText(int row, const QString& text) {
    if (!hasRow(row)) {
        return false;
    }
    rows_[row] = text;
    const QModelIndex changed = index(row, 0);
    // Only the display of the one cell in column 0 changes, so the notice names just that cell and
    // role.
    emit dataChanged(changed, changed, {Qt::DisplayRole});
    return true;
}

bool FileListModel::exchangeRows(int first, int second) {
    if (!hasRow(first) || !hasRow(second)) {
        return false;
    }
    std::swap(rows_[first], rows_[second]);
    // Identities are exchanged along with texts, so rowId follows the text to its new row.
    std::swap(ids_[first], ids_[second]);
    for (int row : {first, second}) {
        const QModelIndex changed = index(row, 0);
        emit dataChanged(changed, changed, {Qt::DisplayRole});
    }
    return true;
}

void FileListModel::addRow(const QString& text) {
    // The new row's number is the count before appending: with 5 rows it is row 5.
    const int row = count();
    beginInsertRows(QModelIndex(), row, row);
    rows_.append(text);
    ids_.append(newId());
    endInsertRows();
}

void FileListModel::addRows(const QStringList& texts) {
    if (texts.isEmpty()) {
        return;
    }
    const int first = count();
    // With 10 rows and 3 texts, the notice covers rows 10 to 12.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(texts.size()) - 1);
    rows_.append(texts);
    // The capacity that rows_ has grown to, which grows by doubling: a reserve of the exact
    // size would copy all identifiers again for every folder of a scan.
    ids_.reserve(rows_.capacity());
    // New identities are given in text order, each one more than the last, so they stay increasing
    // and unique.
    while (ids_.size() < rows_.size()) {
        ids_.append(newId());
    }
    endInsertRows();
}

bool FileListModel::removeAt(int row) {
    if (!hasRow(row)) {
        return false;
    }
    beginRemoveRows(QModelIndex(), row, row);
    rows_.removeAt(row);
    ids_.removeAt(row);
    endRemoveRows();
    return true;
}

void FileListModel::clear() {
    beginResetModel();
    rows_.clear();
    // Squeezing gives back the memory a very large list held; a reset notice is cheaper for views
    // than removing each row.
    rows_.squeeze();
    ids_.clear();
    ids_.squeeze();
    endResetModel();
}

bool FileListModel::contains(const QString& text) const {
    // This compares with every row in turn, so its time grows with the list.
    return rows_.contains(text);
}

void FileListModel::addColumn(const QString& header) {
    const int column = static_cast<int>(headers_.size());
    beginInsertColumns(QModelIndex(), column, column);
    headers_.append(header);
    endInsertColumns();
}

// A flat table: only the root has rows, and any valid parent has none.
int FileListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

int FileListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant FileListModel::data(const QModelIndex& index, int role) const {
    // Only column 0 holds text, so columns added by addColumn after the first show nothing.
    if (!index.isValid() || index.column() != 0 || index.row() >= count()) {
        return {};
    }
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        return rows_[index.row()];
    }
    return {};
}

QVariant FileListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < headers_.size()) {
        return headers_[section];
    }
    return {};
}

Qt::ItemFlags FileListModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) {
        // The empty area below the rows is drop-enabled so that files can be dropped onto the
        // list. Items lack the editable and drag flags.
        return Qt::ItemIsDropEnabled;
    }
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled;
}
