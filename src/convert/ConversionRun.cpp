/*
 * Runs "Start Converting" on the window through ConversionRunUi. PushButton2_Click refuses a run
 * while IsBusy is set. It then stops at the first of these, each with its own message: an empty
 * list, neither save option, or a missing folder when the folder option is the one chosen.
 * Otherwise each row up to the count taken at the start goes to convertRow, with one OutputClaims
 * and one RunReport shared by the whole run; the pointer, the bar and a closing report message
 * follow. For each row, convertRow reads the row, its output place and the converter afresh,
 * prepares a FileConversion, waits for the converter in RunAndWait and reports the result.
 */
#include "convert/ConversionRun.h"

#include "app/ErrorReport.h"
#include "app/ProgressBar.h"
#include "convert/ConverterLocator.h"
#include "convert/ConverterProcess.h"
#include "convert/FileConversion.h"
#include "convert/OutputClaims.h"
#include "convert/OutputPath.h"
#include "convert/PathHelpers.h"
#include "convert/RunAndWait.h"
#include "convert/RunReport.h"
#include "convert/WaitProgress.h"
#include "filelist/FileListModel.h"
#include "platform/Dialogs.h"
#include "platform/WindowsMapping.h"

namespace {

// Passed to RunAndWait as the window mode, which it accepts without effect.
constexpr int kHiddenWindow = 0;

}  // namespace

ConversionRun::ConversionRun(ConversionRunUi ui) : ui_(std::move(ui)) {}

QString ConversionRun::noSaveOptionMessage() {
    return QStringLiteral(
        "Please choose where to save the results: select \"Save results to this folder:\" "
        "or \"Save results in folder of original file\".");
}

void ConversionRun::PushButton2_Click() {
    ReportingProcedure proc(ui_.dialogs, ui_.window,
                            QStringLiteral("in Velquist2021/08/31.Form1.PushButton2_Click "));
    if (IsBusy) {
        return;
    }
    IsBusy = true;
    // IsBusy is already set when pending events run, so a click handled here returns at once.
    proc.step(104, [&] { ui_.processEvents(); });
    auto message = [&](const QString& text, MessageIcon icon) {
        ui_.dialogs.messageBox(ui_.window, text, ui_.applicationTitle(), MessageButtons::Ok, icon);
    };

    if (proc.test(106, [&] { return ui_.list.count() == 0; })) {
        proc.step(148, [&] { message(QStringLiteral("No files added."), MessageIcon::None); });
    } else if (!ui_.option1() && !ui_.option2()) {
        // Neither option: there is no place for the results, so nothing is converted.
        proc.step(108, [&] { message(noSaveOptionMessage(), MessageIcon::None); });
    } else if (!proc.test(108, [&] { return FolderExists(ui_.folderText()) || ui_.option2(); })) {
        proc.step(146, [&] {
            message(QStringLiteral("Folder does not exist. Please select another folder."),
                    MessageIcon::None);
        });
    } else {
        // The count is taken once: rows added during the run, while events run between files, are
        // not converted.
        int rowsAtStart = 0;
        proc.step(110, [&] { rowsAtStart = ui_.list.count(); });
        OutputClaims claims;
        RunReport report;
        for (int i = 1; i <= rowsAtStart; ++i) {
            convertRow(i, claims, report, proc);
        }
        proc.step(138, [&] { ui_.setPointer(Pointer::Default); });
        proc.step(140, [&] { ui_.bar.setBarValue(0); });
        proc.step(142, [&] { ui_.bar.setBarText(QStringLiteral("Progress Bar")); });
        proc.step(144, [&] {
            message(report.message(ui_.programFolder),
                    report.failedCount() == 0 ? MessageIcon::None : MessageIcon::Warning);
        });
    }
    IsBusy = false;
}

void ConversionRun::convertRow(int i, OutputClaims& claims, RunReport& report,
                               ReportingProcedure& proc) {
    // Rows removed meanwhile are skipped: the run never converts an earlier file again.
    if (i > ui_.list.count()) {
        return;
    }
    QString source;
    if (!proc.step(112, [&] { source = ui_.list.text(i); })) {
        return;
    }
    // The value is the row's share of the current count: row 2 of 4 gives 50.
    proc.step(114, [&] { ui_.bar.setBarValue(double(i) / ui_.list.count() * 100.0); });
    proc.step(116, [&] {
        ui_.bar.setBarText(QStringLiteral("Processing: ") + GetFileNameFromPath(source));
    });
    proc.step(118, [&] { ui_.processEvents(); });
    proc.step(120, [&] { ui_.setPointer(Pointer::Hourglass); });

    // Text1 and the options are read afresh for every file.
    QString output;
    bool havePlace = true;
    if (ui_.option1()) {
        proc.step(124, [&] { output = outputPathInFolder(ui_.folderText(), source); });
    } else if (ui_.option2()) {
        proc.step(128, [&] { output = outputPathBesideSource(source); });
    } else {
        // The options can change between files because events run while waiting; with neither
        // chosen, the row is reported with a reason and not converted.
        havePlace = false;
    }
    QString converter;
    proc.step(130, [&] { converter = findConverter(ui_.programFolder); });
    FileConversion file(source, output, converter, &claims);
    // The command line is recorded before the place check, so lastCommandLine also covers a row
    // reported without a place.
    proc.step(132, [&] { commandLine_ = file.commandLineText(); });
    if (!havePlace) {
        ConversionResult none;
        none.reason = QStringLiteral("no place to save the result was chosen");
        report.add(source, none);
        return;
    }
    if (!file.prepare()) {
        report.add(source, file.result());
        return;
    }
    ConverterProcess process;
    process.setScratchFile(file.temporaryOutput());
    proc.step(134, [&] {
        // The bar's current text and rounded value are the base the wait counts from; the exit
        // code RunAndWait returns is dropped, and the result comes from file.finish(process).
        RunAndWait(process, file.program(), file.arguments(), kHiddenWindow, &ui_.bar,
                   ui_.bar.barText(), roundHalfEven(ui_.bar.barValue()), ui_.list.count());
    });
    file.finish(process);
    report.add(source, file.result());
}
