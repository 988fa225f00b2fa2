// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class Dialogs;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QWidget;
class SettingsStore;

// The two places a result can go.
enum class SaveOption {
    ToFolder,      // "Save results to this folder:", the folder in the folder box
    BesideSource,  // "Save results in folder of original file"
};

// The "Save Option" group: where results go. Every change is stored at once. A QObject
// child of the window, which owns it.
class OutputOptions : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QRadioButton* saveToFolder;
        QRadioButton* saveBesideSource;
        QWidget* folderFrame;  // the folder box and its button, usable only with ToFolder
        QLineEdit* folderEdit;
        QPushButton* chooseFolderButton;
    };

    OutputOptions(const Controls& controls, SettingsStore& settings, Dialogs& dialogs,
                  QWidget* window);

    // Sets an option's value as the program does: selecting stores the options as any
    // other selection does, clearing it runs no handler. Either option may end up cleared.
    void setOption(SaveOption option, bool value);
    bool isChosen(SaveOption option) const;

private:
    QRadioButton* button(SaveOption option) const;
    // Either option became checked: both values are stored, the folder box follows.
    void storeOptions();
    void storeOutputFolder();
    // The "..." button: the folder dialog; the chosen folder goes into the folder box.
    void chooseOutputFolder();

    Controls c_;
    SettingsStore& settings_;
    Dialogs& dialogs_;
    QWidget* window_;
};
