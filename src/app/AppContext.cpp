#include "app/AppContext.h"

#include "app/SettingsStore.h"
#include "convert/ConverterProcess.h"
#include "platform/QtDialogs.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdlib>

QString AppContext::programFile(const QString& relative) const {
    return QDir::toNativeSeparators(programFolder + u'/' + relative);
}

AppContext productionContext() {
    static SettingsStore settings;
    static QtDialogs dialogs;
    static QtDesktopServices desktop;
    AppContext context;
    context.programFolder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    context.settings = &settings;
    context.dialogs = &dialogs;
    context.desktop = &desktop;
    context.endProgram = endProgramNow;
    return context;
}

void endProgramNow() {
    // A converter still running is stopped with its helpers, and its unfinished output and
    // temporary folder are removed; everything else is already on disk.
    ConverterProcess::stopAll(500);
    std::_Exit(0);
}
