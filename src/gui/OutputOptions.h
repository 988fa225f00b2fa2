#pragma once

#include <QObject>

class Dialogs;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class SettingsStore;

// Where results go: into the folder in Text1 (Option1) or beside each source (Option2).
// Every change is stored at once.
class OutputOptions : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QRadioButton* option1;
        QRadioButton* option2;
        QWidget* frame4;
        QLineEdit* text1;
        QPushButton* pushButton9;
    };

    OutputOptions(const Controls& controls, SettingsStore& settings, Dialogs& dialogs,
                  QWidget* window);

    void Option1_Click();
    void Option2_Click();
    void Text1_Change();
    void PushButton9_Click();

    // Sets an option's value as the program does: selecting counts as a click on it,
    // clearing it runs no handler. Either option may end up cleared.
    void setOptionValue(QRadioButton* option, bool value);

private:
    void storeOptions();

    Controls c_;
    SettingsStore& settings_;
    Dialogs& dialogs_;
    QWidget* window_;
};
