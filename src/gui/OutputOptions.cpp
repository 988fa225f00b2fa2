#include "gui/OutputOptions.h"

#include "core/report/ErrorReport.h"
#include "core/settings/SettingsStore.h"
#include "core/paths/PathHelpers.h"
#include "core/report/ReportLocations.h"
#include "core/settings/SettingsKeys.h"
#include "gui/DialogReporter.h"
#include "gui/Dialogs.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

OutputOptions::OutputOptions(const Controls& controls, SettingsStore& settings, Dialogs& dialogs,
                             QWidget* window)
    : c_(controls), settings_(settings), dialogs_(dialogs), window_(window) {
    connect(c_.option1, &QRadioButton::clicked, this, &OutputOptions::Option1_Click);
    connect(c_.option2, &QRadioButton::clicked, this, &OutputOptions::Option2_Click);
    connect(c_.text1, &QLineEdit::textChanged, this, &OutputOptions::Text1_Change);
    connect(c_.pushButton9, &QPushButton::clicked, this, &OutputOptions::PushButton9_Click);
}

void OutputOptions::storeOptions() {
    settings_.write(SettingsKey::SaveToFolder, SettingsStore::fromBoolean(c_.option1->isChecked()));
    settings_.write(SettingsKey::SaveBesideSource, SettingsStore::fromBoolean(c_.option2->isChecked()));
    c_.frame4->setEnabled(c_.option1->isChecked());
}

void OutputOptions::Option1_Click() {
    storeOptions();
}

void OutputOptions::Option2_Click() {
    storeOptions();
}

void OutputOptions::Text1_Change() {
    settings_.write(SettingsKey::OutputFolder, c_.text1->text());
}

void OutputOptions::setOptionValue(QRadioButton* option, bool value) {
    if (value) {
        option->setChecked(true);
        if (option == c_.option1) {
            Option1_Click();
        } else {
            Option2_Click();
        }
        return;
    }
    // A checked button of an exclusive group refuses to be cleared on its own.
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}

void OutputOptions::PushButton9_Click() {
    DialogReporter reporter(dialogs_, window_);
    ReportingProcedure proc(reporter, reportLocation(ReportSite::ChooseOutputFolder));
    QString result;
    proc.step(100, [&] {
        const QString start = settings_.read(SettingsKey::LastOutputFolder, QString());
        result = dialogs_.browseForFolder(window_, QStringLiteral("Please select folder:"), start);
    });
    if (proc.endIf(102, [&] { return result.isEmpty(); })) {
        return;
    }
    bool endsWithSeparator = false;
    proc.step(104, [&] {
        settings_.write(SettingsKey::LastOutputFolder, result);
        endsWithSeparator = result.endsWith(pathSeparator());
    });
    if (!endsWithSeparator) {
        proc.step(106, [&] { c_.text1->setText(result + pathSeparator()); });
    } else {
        proc.step(108, [&] { c_.text1->setText(result); });
    }
}
