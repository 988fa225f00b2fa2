// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/job/ConversionJob.h"

#include "support/FakeConverter.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// A small file system of its own for the output folder (needs root; skipped otherwise).
class SmallDisk {
public:
    // Mounts a 256 KiB tmpfs over the folder only when the effective user id is 0; the check comes
    // first, so mount is never tried without root, and mounted_ is true only when mount exited
    // with 0.
    explicit SmallDisk(const QString& folder) : folder_(folder) {
        mounted_ = ::geteuid() == 0 && QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=256k",
                                                                   "tmpfs", folder_}) == 0;
    }
    // Unmounts only what this object mounted; as a local declared after its QTemporaryDir, it is
    // destroyed first, so the tmpfs is gone before the folder is removed.
    ~SmallDisk() {
        if (mounted_) {
            QProcess::execute("umount", {folder_});
        }
    }
    bool mounted() const { return mounted_; }

private:
    QString folder_;
    bool mounted_ = false;
};

}  // namespace

TEST(FullDisk, ConverterEndedByDjvuLibreOnAFullOutputDiskSaysWhichDiskIsFull) {
    QTemporaryDir dir;
    const QString out = QDir(dir.path()).filePath("out");
    ASSERT_TRUE(QDir().mkpath(out));
    // Mounts onto the folder that was just made, so the output file and any leftover parts both
    // land on the small disk.
    const SmallDisk disk(out);
    if (!disk.mounted()) {
        GTEST_SKIP() << "needs root to mount a small file system";
    }
    const QString source = QDir(dir.path()).filePath("a.pdf");
    ASSERT_TRUE(fake::writeFile(source, fake::minimalPdf()));
    // pdf2djvu's end when a write of DjVuLibre fails: its exception, uncaught.
    const QString converter = fake::writeConverter(
        dir.path(), "conv",
        "head -c 1048576 /dev/zero > \"$2\" 2>/dev/null\n"
        "echo \"terminate called after throwing an instance of 'DJVU::GException'\" >&2\n"
        "kill -ABRT $$\n");
    fake::OneFileJob file(source, QDir(out).filePath("a.djvu"), converter);
    const ConversionResult result = file.run();

    // The kind stays Crashed; only the reason changes, naming the output folder whose disk is full
    // and quoting the converter's last line.
    EXPECT_EQ(result.failure, FailureKind::Crashed);
    EXPECT_EQ(result.reason,
              "the disk of the output folder " + out +
                  " is full (the converter ended with: terminate called after throwing an "
                  "instance of 'DJVU::GException')");
    // Any partial output left on the full disk must have been cleared.
    EXPECT_TRUE(fake::leftoverParts(out).isEmpty());
}

// The same message and abort without the big write, with the output in the ordinary temporary
// folder: nothing is full, so the reason is the plain crash wording.
TEST(FullDisk, TheSameEndWithRoomOnTheDisksIsACrash) {
    QTemporaryDir dir;
    const QString source = QDir(dir.path()).filePath("a.pdf");
    ASSERT_TRUE(fake::writeFile(source, fake::minimalPdf()));
    const QString converter = fake::writeConverter(
        dir.path(), "conv",
        "echo \"terminate called after throwing an instance of 'DJVU::GException'\" >&2\n"
        "kill -ABRT $$\n");
    fake::OneFileJob file(source, QDir(dir.path()).filePath("a.djvu"), converter);
    EXPECT_EQ(file.run().reason,
              "the converter crashed: terminate called after throwing an instance of "
              "'DJVU::GException'");
}
