// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/settings/SettingsStore.h"

#include "core/report/ErrorReport.h"

#include <QFileInfo>
#include <QSettings>

namespace {

// Opens the store: an INI file at `filePath` when one is given; otherwise, on Windows, a fixed
// registry branch under HKEY_CURRENT_USER ending in kApplication, and elsewhere the per-user INI
// file with kApplication as both organization and application name.
std::unique_ptr<QSettings> openStore(const QString& filePath) {
    if (!filePath.isEmpty()) {
        return std::make_unique<QSettings>(filePath, QSettings::IniFormat);
    }
#ifdef Q_OS_WIN
    return std::make_unique<QSettings>(
        QStringLiteral("HKEY_CURRENT_USER\\Software\\VB and VBA Program Settings\\") +
            SettingsStore::kApplication,
        QSettings::NativeFormat);
#else
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                       SettingsStore::kApplication, SettingsStore::kApplication);
#endif
}

// Every key lives in the kSection group, so "Option1" is stored as "Tessarine Studio/Option1".
QString sectionKey(const QString& key) {
    return QString::fromLatin1(SettingsStore::kSection) + u'/' + key;
}

}  // namespace

SettingsStore::SettingsStore(const QString& filePath) : settings_(openStore(filePath)) {
    // With atomic sync required, QSettings writes an INI file through a temporary file that
    // replaces the old one, so a failed sync leaves the previous file whole.
    settings_->setAtomicSyncRequired(true);
}

SettingsStore::~SettingsStore() = default;

void SettingsStore::setProblemHandler(std::function<void(const QString&)> handler) {
    onProblem_ = std::move(handler);
    // Checks at once, so a store that could not be loaded before a handler existed is reported as
    // soon as one is set.
    checkStatus(QStringLiteral("read"));
}

QString SettingsStore::location() const {
    return settings_->fileName();
}

void SettingsStore::checkStatus(const QString& action) const {
    QSettings::Status status = settings_->status();
    // problemTold_ limits each store to one message. It stays false while no handler is set, so a
    // handler set later still hears of the problem.
    if (status == QSettings::NoError || problemTold_ || !onProblem_) {
        return;
    }
    problemTold_ = true;
    // A FormatError means the contents cannot be parsed, whatever the action. Any other status is
    // worded by the action: "read" gives "cannot be read", and every other action gives "cannot be
    // written".
    QString what = status == QSettings::FormatError
                       ? QStringLiteral("is damaged and cannot be read")
                       : QStringLiteral("cannot be %1")
                             .arg(action == QStringLiteral("read") ? QStringLiteral("read")
                                                                   : QStringLiteral("written"));
    onProblem_(QStringLiteral("The settings file %1:\n%2\n\nThe program keeps working, but "
                              "choices made now may not be remembered next time.")
                   .arg(what, location()));
}

QString SettingsStore::read(const QString& key, const QString& defaultValue) const {
    QVariant value = settings_->value(sectionKey(key));
    // Only an absent key yields the default. A stored empty value is returned as empty text.
    if (!value.isValid()) {
        return defaultValue;
    }
    return value.toString();
}

QString SettingsStore::read(const QString& key, int defaultValue) const {
    // The number default is passed on as its decimal text, e.g. 3 becomes "3". The stored value is
    // not checked to be a number.
    return read(key, QString::number(defaultValue));
}

void SettingsStore::write(const QString& key, const QString& value) {
    // A value that the store already holds needs no new trip to the disk (the start-up
    // writes back every value it has just read).
    const QVariant current = settings_->value(sectionKey(key));
    // The shortcut is taken only while the status is NoError, so after a failure each write syncs
    // again rather than trusting the value held in memory.
    if (current.isValid() && current.toString() == value &&
        settings_->status() == QSettings::NoError) {
        return;
    }
    settings_->setValue(sectionKey(key), value);
    // sync() must run before checkStatus, because the status only reflects the disk after a sync.
    settings_->sync();
    checkStatus(QStringLiteral("write"));
}

bool SettingsStore::toBoolean(const QString& text) {
    QString trimmed = text.trimmed();
    // The text is trimmed and compared without regard to case, so " true " gives true.
    if (trimmed.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0) {
        return true;
    }
    if (trimmed.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0) {
        return false;
    }
    bool ok = false;
    double number = trimmed.toDouble(&ok);
    // Any number is accepted: "0" and "0.0" give false, while "2" and "-1" give true.
    if (ok && !trimmed.isEmpty()) {
        return number != 0.0;
    }
    // Anything else, such as empty text or "yes", raises TypeMismatch.
    raiseError(ErrorNumber::TypeMismatch);
}

QString SettingsStore::fromBoolean(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}
