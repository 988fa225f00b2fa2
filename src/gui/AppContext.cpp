// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/AppContext.h"

#include "core/ProgramFolder.h"
#include "core/converter/ConverterProcess.h"
#include "core/settings/SettingsStore.h"
#include "gui/shared/QtDialogs.h"

#include <QDir>

#include <cstdlib>

// The parts are joined with '/' first and converted last, so every separator of the result is the
// platform's own: "pdf2djvu/pdf2djvu" becomes "pdf2djvu\pdf2djvu" under the folder on Windows.
QString AppContext::programFile(const QString& relative) const {
    return QDir::toNativeSeparators(programFolder + u'/' + relative);
}

AppContext productionContext() {
    // Function statics: made on the first call and shared by every context returned afterwards;
    // fileSystem, drawChance and endProgram keep their defaults.
    static SettingsStore settings;
    static QtDialogs dialogs;
    static QtDesktopServices desktop;
    AppContext context;
    context.programFolder = runningProgramFolder();
    context.settings = &settings;
    context.dialogs = &dialogs;
    context.desktop = &desktop;
    return context;
}
