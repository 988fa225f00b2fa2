// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/report/ReportLocations.h"

// Each text ends in a space because errorReportText appends "at line" directly after it; changing
// a text changes what users quote to support.
QString reportLocation(ReportSite site) {
    switch (site) {
        case ReportSite::StartUp:
            return QStringLiteral("in Velquist2021/08/31.Form1.Form_Load ");
        case ReportSite::AddFiles:
            return QStringLiteral("in Velquist2021/08/31.Form1.PushButton1_Click ");
        case ReportSite::StartConverting:
            return QStringLiteral("in Velquist2021/08/31.Form1.PushButton2_Click ");
        case ReportSite::AddFolder:
            return QStringLiteral("in Velquist2021/08/31.Form1.PushButton4_Click ");
        case ReportSite::ClearList:
            return QStringLiteral("in Velquist2021/08/31.Form1.PushButton6_Click ");
        case ReportSite::LoadSamples:
            return QStringLiteral("in Velquist2021/08/31.Form1.PushButton7_Click ");
        case ReportSite::ChooseOutputFolder:
            return QStringLiteral("in Velquist2021/08/31.Form1.PushButton9_Click ");
        case ReportSite::FolderScan:
            return QStringLiteral("in Quillary2021/08/31.AddFolder.GetSubDirectories2016 ");
    }
    // Reached only with a value outside the listed sites, such as a cast integer; the empty
    // location makes that report's line start at "at line".
    return QString();
}
