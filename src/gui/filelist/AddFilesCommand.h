// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class Dialogs;
class FileListModel;
class QWidget;

// "Add PDF File(s)": the multi-select file dialog, one row per chosen file.
void addFilesFromDialog(Dialogs& dialogs, QWidget* window, const QString& applicationTitle,
                        FileListModel& list);
