// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>
#include <QStringList>
#include <QVector>

// The rows of the file list: one text (a source path) per row, rows counted from 0 as in
// Qt's models.
// Rows are plain texts in a vector, so hundreds of thousands of rows stay cheap. Each row
// also has an identity of its own, given when it is added and never reused, that travels
// with its text when rows exchange places (exchangeRows), so that a conversion run can tell
// which of its rows it has begun however the user reorders them.
class FileListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using RowId = quint64;  // 0 names no row

    explicit FileListModel(QObject* parent = nullptr);

    int count() const { return static_cast<int>(rows_.size()); }
    // Text of the row; the empty text for a row outside the list. Never raises: the model
    // is also used from slots and event handlers, outside any reporting procedure.
    QString text(int row) const;
    // Both do nothing and answer false for a row outside the list.
    bool setText(int row, const QString& text);
    // The row's identity; 0 for a row outside the list.
    RowId rowId(int row) const { return hasRow(row) ? ids_[row] : 0; }
    // Exchanges the texts of two rows, each with its identity; false for a row outside the
    // list.
    bool exchangeRows(int first, int second);
    // Appends one row; nothing is tested or changed.
    void addRow(const QString& text);
    // Appends the texts as rows in their order, with one insertion notice for all of them;
    // the same rows as addRow for each text in turn. Nothing happens for an empty list.
    void addRows(const QStringList& texts);
    bool removeAt(int row);
    void clear();
    // True when any row's text equals `text` exactly.
    bool contains(const QString& text) const;
    const QVector<QString>& texts() const { return rows_; }

    void addColumn(const QString& header);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    bool hasRow(int row) const { return row >= 0 && row < count(); }

    RowId newId() { return ++lastId_; }

    QVector<QString> rows_;
    QVector<RowId> ids_;  // one per row, kept in step with rows_
    RowId lastId_ = 0;
    QStringList headers_;
};
