// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProcessControl.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

// On Linux, converterMemoryTunables adds glibc.malloc.hugetlb=1 to the inherited colon-separated
// tunables string, joining with ':' only when that string is not empty. It leaves the string as it
// is when the user already set that exact name. On other systems the string comes back unchanged.
TEST(ConverterMemoryTunables, LargePagesAreAddedUnlessTheUserChoseThem) {
    struct Case {
        const char* inherited;
        const char* expected;
    };
    const Case cases[] = {
        {"", "glibc.malloc.hugetlb=1"},
        {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1"},
        // The user's own choice wins, whatever it is and wherever it stands.
        {"glibc.malloc.hugetlb=0", "glibc.malloc.hugetlb=0"},
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2",
         "glibc.malloc.arena_max=2:glibc.malloc.hugetlb=2"},
        // A longer name that starts the same is another setting.
        {"glibc.malloc.hugetlbx=1", "glibc.malloc.hugetlbx=1:glibc.malloc.hugetlb=1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inherited);
#ifdef Q_OS_LINUX
        EXPECT_EQ(converterMemoryTunables(QString::fromUtf8(c.inherited)).toStdString(),
                  std::string(c.expected));
#else
        EXPECT_EQ(converterMemoryTunables(QString::fromUtf8(c.inherited)).toStdString(),
                  std::string(c.inherited));
#endif
    }
}

// The name must match exactly, so hugetlbx is not hugetlb. Any value other than 0 chooses large
// pages.
TEST(ConverterMemoryTunables, WhichSettingsChooseLargePages) {
    const std::pair<const char*, bool> cases[] = {
        {"", false},
        {"glibc.malloc.hugetlb=1", true},
        {"glibc.malloc.hugetlb=2", true},
        {"glibc.malloc.hugetlb=0", false},
        {"glibc.malloc.hugetlb=1:glibc.malloc.hugetlb=0", false},  // the last one counts
        {"glibc.malloc.arena_max=2:glibc.malloc.hugetlb=1", true},
        {"glibc.malloc.hugetlbx=1", false},
    };
    // With "hugetlb=1:hugetlb=0", the later 0 decides, so the answer is false.
    for (const auto& [tunables, chosen] : cases) {
        EXPECT_EQ(tunablesChooseLargePages(QString::fromUtf8(tunables)), chosen) << tunables;
    }
}
