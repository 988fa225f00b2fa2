// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/report/ErrorReport.h"

#include <QString>
#include <QStringList>

#include <vector>

// Keeps every reported failure, for tests of code below the window.
class RecordingReporter : public Reporter {
public:
    struct Entry {
        int number;
        QString description;
        QString location;
        int line;
    };
    std::vector<Entry> entries;

    void report(const RuntimeError& error, const QString& location, int line) override {
        entries.push_back({error.number, error.description, location, line});
    }

    // Each failure as the window's "Application Error" box would show it.
    QStringList reportTexts() const {
        QStringList texts;
        for (const Entry& entry : entries) {
            texts << errorReportText(entry.description, entry.location, entry.line);
        }
        return texts;
    }
};
