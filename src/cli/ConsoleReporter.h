// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/report/ErrorReport.h"

#include <cstdio>

// The command line's reporter: a failure becomes one "subject: reason" line on the error
// output, where the subject is what was being worked on (the folder being scanned).
class ConsoleReporter : public Reporter {
public:
    explicit ConsoleReporter(std::FILE* out = stderr) : out_(out) {}

    void setSubject(const QString& subject) { subject_ = subject; }
    void report(const RuntimeError& error, const QString& location, int line) override;

    int reportCount() const { return reports_; }

private:
    std::FILE* out_;
    QString subject_;
    int reports_ = 0;
};
