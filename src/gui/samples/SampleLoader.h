// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/samples/SampleRecord.h"

#include <QString>

class DesktopServices;
class Dialogs;
class FileListModel;
class QWidget;

// What "Load Sample/Example Files" needs from the main window.
struct SampleLoadUi {
    SampleRecord record;
    Dialogs& dialogs;
    DesktopServices& desktop;
    QWidget* parent;
    QString applicationTitle;
};

// Adds every recorded sample that exists and is not yet listed, then offers to open the
// Samples folder.
void addRecordedSamples(const SampleLoadUi& ui, FileListModel& list);

// The click on "Load Sample/Example Files": addRecordedSamples under the error report.
void loadSamples(const SampleLoadUi& ui, FileListModel& list);
