// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/AppInfo.h"

#include "core/settings/SettingsStore.h"

#include <QCoreApplication>

QString productName() {
    return QStringLiteral("Tessarine Studio");
}

QString productVersion() {
    // TESSARINE_VERSION is a macro the build must define as a string literal.
    return QStringLiteral(TESSARINE_VERSION);
}

QString desktopEntryId() {
    return QStringLiteral(TESSARINE_APP_ID);
}

void setApplicationIdentity() {
    // Qt's application name is the store's kSection and its organisation the store's kApplication,
    // not productName().
    QCoreApplication::setApplicationName(QString::fromLatin1(SettingsStore::kSection));
    QCoreApplication::setOrganizationName(QString::fromLatin1(SettingsStore::kApplication));
    QCoreApplication::setApplicationVersion(productVersion());
}
