// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The keys of the settings store. They are the names the first release stored its values
// under, kept so that an existing store goes on working.
namespace SettingsKey {
inline const QString SaveToFolder = QStringLiteral("Option1");      // "True"/"False"
inline const QString SaveBesideSource = QStringLiteral("Option2");  // "True"/"False"
inline const QString OutputFolder = QStringLiteral("Text1");
inline const QString LastOutputFolder = QStringLiteral("LastFolderDot");  // "..." picker
inline const QString LastScanFolder = QStringLiteral("LastFolder");       // folder-scan picker
inline const QString ScanExtension = QStringLiteral("Extension");
inline const QString SampleSnapshot = QStringLiteral("Snapshot");  // scrambled sample list
}  // namespace SettingsKey
