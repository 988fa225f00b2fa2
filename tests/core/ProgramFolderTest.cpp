// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/ProgramFolder.h"

#include "core/converter/ConverterLocator.h"
#include "core/report/ErrorReport.h"
#include "core/samples/SampleRecord.h"
#include "core/settings/SettingsStore.h"
#include "platform/FileSystem.h"
#include "support/FileTree.h"
#include "support/RecordingReporter.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// One layout to test: its name is printed when the check fails, and expected is the folder
// programFolderFor should pick for prefix/bin.
struct Layout {
    const char* name;
    QStringList files;     // relative to the tree; a trailing "/" makes a folder
    const char* expected;  // relative to the tree, for the executable in "prefix/bin"
};

// Creates every entry in the tree, turning "dir/" into a folder named without its slash and
// anything else into a file.
void make(FileTree& tree, const QStringList& entries) {
    for (const QString& entry : entries) {
        entry.endsWith(u'/') ? tree.folder(entry.chopped(1)) : tree.file(entry);
    }
}

}  // namespace

TEST(ProgramFolder, BesideTheExecutableWhenItsFilesAreThereElseTheInstalledFolder) {
    // Read together, the cases show what counts as the program's own files beside bin: a Samples
    // folder, HAND-M.CUR, drag.ico, pdf2djvu inside a pdf2djvu folder, or a .cjs file one folder
    // down. A bare pdf2djvu executable or unrelated files do not count. Without such files the
    // installed share folder wins if it is a folder, and bin itself is the fallback.
    const QList<Layout> layouts = {
        {"installed",
         {"prefix/bin/", "prefix/share/tessarine-studio/Samples/a.pdf"},
         "prefix/share/tessarine-studio"},
        {"installed without samples",
         {"prefix/bin/", "prefix/share/tessarine-studio/"},
         "prefix/share/tessarine-studio"},
        {"build tree", {"prefix/bin/Samples/a.pdf", "prefix/bin/HAND-M.CUR"}, "prefix/bin"},
        {"samples folder beside wins over an installed folder",
         {"prefix/bin/Samples/", "prefix/share/tessarine-studio/Samples/a.pdf"},
         "prefix/bin"},
        {"hand pointer beside",
         {"prefix/bin/HAND-M.CUR", "prefix/share/tessarine-studio/"},
         "prefix/bin"},
        {"drag pointer beside",
         {"prefix/bin/drag.ico", "prefix/share/tessarine-studio/"},
         "prefix/bin"},
        {"shipped converter beside",
         {"prefix/bin/pdf2djvu/pdf2djvu", "prefix/share/tessarine-studio/"},
         "prefix/bin"},
        {"the system's converter beside, as in /usr/bin",
         {"prefix/bin/pdf2djvu", "prefix/share/tessarine-studio/"},
         "prefix/share/tessarine-studio"},
        {"skin beside", {"prefix/bin/x/o.cjs", "prefix/share/tessarine-studio/"}, "prefix/bin"},
        {"other files beside are not the program's",
         {"prefix/bin/other-tool", "prefix/bin/x/readme", "prefix/share/tessarine-studio/"},
         "prefix/share/tessarine-studio"},
        {"nothing anywhere", {"prefix/bin/"}, "prefix/bin"},
        {"a file where the installed folder would be",
         {"prefix/bin/", "prefix/share/tessarine-studio"},
         "prefix/bin"},
        {"another program's share folder", {"prefix/bin/", "prefix/share/other/"}, "prefix/bin"},
    };
    // A fresh tree per layout keeps the files of one case from deciding another.
    for (const Layout& layout : layouts) {
        FileTree tree;
        make(tree, layout.files);
        // The result is compared in native separators, the form programFolderFor returns.
        EXPECT_EQ(programFolderFor(tree.path("prefix/bin")),
                  QDir::toNativeSeparators(tree.path(layout.expected)))
            << layout.name;
    }
}

TEST(ProgramFolder, AnyPrefixWorksAndTheResultHasNoDotDot) {
    // The prefixes include spaces, parentheses, non-ASCII letters and a hidden folder; the step
    // from bin to its sibling share must come out resolved, with no ".." and no trailing slash.
    for (const QString prefix : {"usr", "usr/local", "opt/My Programs (x86)/ts", "home/ü/.local"}) {
        FileTree tree;
        tree.folder(prefix + "/bin");
        // Only the installed folder holds a program file here, so it is chosen over bin.
        tree.file(prefix + "/share/tessarine-studio/HAND-M.CUR");
        const QString folder = programFolderFor(tree.path(prefix + "/bin"));
        EXPECT_EQ(folder, QDir::toNativeSeparators(tree.path(prefix + "/share/tessarine-studio")))
            << prefix.toStdString();
        EXPECT_FALSE(folder.contains(QStringLiteral(".."))) << folder.toStdString();
        EXPECT_FALSE(folder.endsWith(u'/'));
    }
}

// An installed copy keeps the shipped converter's place in its folder, and the sample
// record names the installed files; after the installation moved, the next start records
// the files at their new place.
TEST(ProgramFolder, InstalledCopyFindsItsConverterAndRecordsItsSamples) {
    FileTree tree;
    tree.folder("old/bin");
    tree.file("old/share/tessarine-studio/pdf2djvu/pdf2djvu");
    tree.file("old/share/tessarine-studio/Samples/Welcome.pdf");
    // The shipped converter is looked for inside the chosen program folder, as pdf2djvu/pdf2djvu
    // below it.
    const QString installed = programFolderFor(tree.path("old/bin"));
    EXPECT_EQ(findConverter(installed),
              QDir::toNativeSeparators(tree.path("old/share/tessarine-studio/pdf2djvu/pdf2djvu")));

    // Settings live in a separate tree, so moving the installation below leaves them in place.
    FileTree settingsFolder;
    SettingsStore settings(settingsFolder.path("settings.ini"));
    RecordingReporter reporter;
    // Simulates one program start: samples are recorded under a "start-up" procedure, then read
    // back from the same settings.
    auto startUp = [&](const QString& programFolder) {
        ReportingProcedure formLoad(reporter, QStringLiteral("start-up"));
        recordSamplesAtStartUp({FileSystem::native(), settings, programFolder, {}}, formLoad);
        return recordedSamplePaths({FileSystem::native(), settings, programFolder, {}});
    };
    EXPECT_EQ(startUp(installed), QStringList{QDir::toNativeSeparators(tree.path(
                                      "old/share/tessarine-studio/Samples/Welcome.pdf"))});

    // Renaming old to new moves the whole installation; the next start must record the samples at
    // the new path instead of keeping the old one.
    ASSERT_TRUE(QDir().rename(tree.path("old"), tree.path("new")));
    const QString moved = programFolderFor(tree.path("new/bin"));
    EXPECT_EQ(startUp(moved), QStringList{QDir::toNativeSeparators(
                                  tree.path("new/share/tessarine-studio/Samples/Welcome.pdf"))});
    // Neither start reported anything, so a moved installation is not treated as an error.
    EXPECT_TRUE(reporter.entries.empty());
}
