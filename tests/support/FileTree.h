// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// A small folder tree in a temporary folder, made by the test and removed afterwards.
// Relative paths use "/"; folders above a new entry are made as needed.
class FileTree {
public:
    FileTree();

    // The full path of `relative` (the root itself for the empty text).
    QString path(const QString& relative = QString()) const;

    QString file(const QString& relative, const QByteArray& content = QByteArray());
    QString folder(const QString& relative);
    // A symbolic link at `relative` that points to `target` (relative to the root).
    QString link(const QString& relative, const QString& target);
    void remove(const QString& relative);

    // Full paths for a list of relative ones.
    QStringList paths(const QStringList& relatives) const;

private:
    QTemporaryDir dir_;
};
