// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The places that report failures in the "Application Error" box. Their location texts
// name the procedures of the program's first release; users quote them to support, so the
// texts never change.
enum class ReportSite {
    StartUp,             // the start-up sequence
    AddFiles,            // "Add PDF File(s)"
    StartConverting,     // "Start Converting"
    AddFolder,           // "Add All PDF File(s) In Folder"
    ClearList,           // "Clear List"
    LoadSamples,         // "Load Sample/Example Files"
    ChooseOutputFolder,  // the output folder's "..." button
    FolderScan,          // the folder scan, also of dropped folders
};

// The location text of a site, as shown in its error reports ("in ... " with the space).
QString reportLocation(ReportSite site);
