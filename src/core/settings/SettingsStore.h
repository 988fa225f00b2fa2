// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QSettings;

// The program's per-user store of text values: application "Orvandel", section
// "Tessarine Studio". Every write reaches the disk before write() returns.
class SettingsStore {
public:
    // `filePath` empty: the user's own store (an INI file in the user's configuration
    // folder on Linux, the per-user registry branch on Windows).
    explicit SettingsStore(const QString& filePath = QString());
    ~SettingsStore();

    QString read(const QString& key, const QString& defaultValue) const;
    QString read(const QString& key, int defaultValue) const;
    void write(const QString& key, const QString& value);

    // Where the values live (a file path, or a registry path on Windows).
    QString location() const;

    // Called once, the first time the store cannot be read or written.
    void setProblemHandler(std::function<void(const QString&)> handler);

    // "True"/"False" in any letter case, or any number; anything else raises failure 13.
    static bool toBoolean(const QString& text);
    static QString fromBoolean(bool value);

    static constexpr const char* kApplication = "Orvandel";
    static constexpr const char* kSection = "Tessarine Studio";

private:
    void checkStatus(const QString& action) const;

    std::unique_ptr<QSettings> settings_;
    std::function<void(const QString&)> onProblem_;
    mutable bool problemTold_ = false;
};
