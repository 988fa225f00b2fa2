// SPDX-License-Identifier: GPL-3.0-or-later
// The one failure type of the platform layer: what each system failure number becomes, and
// what the functions that can fail hand back with it.

#include "platform/AppendFile.h"
#include "platform/FileReplace.h"
#include "platform/Outcome.h"
#include "platform/SystemFailure.h"

#include "support/FileTree.h"

#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include <sys/stat.h>

// Several failure numbers share one kind. ENOTDIR, ELOOP and ENAMETOOLONG all count as NotFound,
// and numbers without a kind of their own, such as ENOSPC and EMFILE, become Other. The failure
// keeps the original number and takes its reason from strerror, decoded in the local encoding.
TEST(SystemFailure, FailureNumbersBecomeTheirKindWithTheSystemsWords) {
    const struct {
        int number;
        SystemError code;
    } cases[] = {
        {EACCES, SystemError::AccessDenied}, {EPERM, SystemError::AccessDenied},
        {ENOENT, SystemError::NotFound},     {ENOTDIR, SystemError::NotFound},
        {ELOOP, SystemError::NotFound},      {ENAMETOOLONG, SystemError::NotFound},
        {EIO, SystemError::DeviceError},     {EEXIST, SystemError::AlreadyExists},
        {ENOTSUP, SystemError::Unsupported}, {ENOSYS, SystemError::Unsupported},
        {ENOSPC, SystemError::Other},        {EMFILE, SystemError::Other},
    };
    for (const auto& c : cases) {
        const SystemFailure failure = failureFromErrno(c.number);
        EXPECT_EQ(failure.code, c.code) << c.number;
        EXPECT_EQ(failure.number, c.number);
        EXPECT_EQ(failure.reason, QString::fromLocal8Bit(std::strerror(c.number)));
    }
    // A refusal that no system call produced carries number 0, and its reason is the text handed
    // in rather than strerror's words.
    const SystemFailure refused = notTrusted(QStringLiteral("a link"));
    EXPECT_EQ(refused.code, SystemError::NotTrusted);
    EXPECT_EQ(refused.number, 0);
    EXPECT_EQ(refused.reason, QStringLiteral("a link"));
}

// failedWith is false on a success whatever kind is asked. valueOr gives the fallback only when
// there is no value.
TEST(Outcome, CarriesEitherTheValueOrTheFailure) {
    const Outcome<int> value = 7;
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(value.value(), 7);
    EXPECT_FALSE(value.failedWith(SystemError::Other));

    const Outcome<int> failed = failureFromErrno(ENOENT);
    ASSERT_FALSE(failed.ok());
    EXPECT_TRUE(failed.failedWith(SystemError::NotFound));
    EXPECT_EQ(failed.valueOr(-1), -1);

    // A default-made Outcome<void> counts as done, and a SystemFailure turns into a failed one
    // directly.
    const Outcome<void> done;
    EXPECT_TRUE(done.ok());
    const Outcome<void> refused = notTrusted(QStringLiteral("no"));
    EXPECT_TRUE(refused.failedWith(SystemError::NotTrusted));
}

// A move says why it failed; without replacing, a taken name is AlreadyExists and the file
// of that name is left as it was.
TEST(FileReplace, MoveFailuresSayWhy) {
    const struct {
        const char* name;
        const char* existing;  // what is at the new name beforehand: "", "file" or "folder"
        bool replace;
        bool sourceThere;
        std::optional<SystemError> failure;
    } cases[] = {
        {"free name", "", false, true, std::nullopt},
        {"taken name, kept", "file", false, true, SystemError::AlreadyExists},
        {"taken name, replaced", "file", true, true, std::nullopt},
        {"a folder with entries under the name", "folder", true, true, SystemError::Other},
        {"no file to move", "", false, false, SystemError::NotFound},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FileTree tree;
        if (c.sourceThere) {
            tree.file("new.part", "new");
        }
        // An empty `existing` leaves the new name free. A folder is made by putting an entry
        // inside it, so the folder is not empty.
        if (QLatin1String(c.existing) == QLatin1String("file")) {
            tree.file("out.djvu", "old");
        } else if (QLatin1String(c.existing) == QLatin1String("folder")) {
            tree.file("out.djvu/entry", "old");
        }
        const Outcome<void> moved =
            moveFile(tree.path("new.part"), tree.path("out.djvu"), c.replace);
        // ok() must agree with whether a failure is expected. The ASSERT below stops the case
        // before failure() is read on a success.
        EXPECT_EQ(moved.ok(), !c.failure.has_value());
        if (c.failure) {
            ASSERT_FALSE(moved.ok());
            EXPECT_EQ(moved.failure().code, *c.failure);
            EXPECT_FALSE(moved.failure().reason.isEmpty());
        } else {
            // After a success, the new name holds the moved contents "new", so a replaced "old"
            // file is gone.
            QFile result(tree.path("out.djvu"));
            ASSERT_TRUE(result.open(QIODevice::ReadOnly));
            EXPECT_EQ(result.readAll(), QByteArray("new"));
        }
    }
}

// Only a regular file is opened for appending; anything else says why, without waiting.
TEST(AppendFile, OpensOnlyRegularFiles) {
    FileTree tree;
    tree.file("report.jsonl", "line\n");
    tree.folder("folder");
    // The FIFO has no reader, so it is expected to come back as NotTrusted at once.
    ASSERT_EQ(::mkfifo(QFile::encodeName(tree.path("fifo")).constData(), 0600), 0);
    const struct {
        const char* path;
        std::optional<SystemError> failure;
    } cases[] = {
        {"report.jsonl", std::nullopt},    {"new.jsonl", std::nullopt},
        {"fifo", SystemError::NotTrusted}, {"missing/report.jsonl", SystemError::NotFound},
        {"folder", SystemError::Other},
    };
    // new.jsonl does not exist and is still expected to open, so a missing file is made. A missing
    // parent folder gives NotFound.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const Outcome<FileDescriptor> opened = openRegularFileForAppending(tree.path(c.path));
        EXPECT_EQ(opened.ok(), !c.failure.has_value());
        // The code is checked only when the open really failed, so a mismatch already reported
        // above never leads to reading failure() on a success.
        if (c.failure && !opened.ok()) {
            EXPECT_EQ(opened.failure().code, *c.failure);
            EXPECT_FALSE(opened.failure().reason.isEmpty());
        }
        // Each opened descriptor takes one "more\n", including the newly made new.jsonl.
        if (opened.ok()) {
            EXPECT_TRUE(writeAll(opened->get(), "more\n").ok());
        }
    }
    // The file keeps its first line with exactly one line appended after it, which shows that
    // opening for appending neither truncates nor writes twice.
    QFile report(tree.path("report.jsonl"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_EQ(report.readAll(), QByteArray("line\nmore\n"));
}
