// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/converter/pdf2djvu/MemoryPages.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

// converterMemoryTunables appends "glibc.malloc.hugetlb=1" to the inherited value, after a ":"
// when that value is not empty. It leaves the value as it is when an entry named exactly
// glibc.malloc.hugetlb is already there, whatever its value or position. Off Linux the inherited
// value is expected back unchanged.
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

#ifdef Q_OS_LINUX
// The limits add up as 15 + inherited + 23 ≤ 131,071. So 131,033 inherited bytes still take the
// addition, since they reach exactly 131,071, while 131,034 would exceed the limit and are handed
// on untouched.
TEST(ConverterMemoryTunables, AValueTheSystemWouldRefuseIsPassedAsTheUserSetIt) {
    // Linux passes one "NAME=value" of at most 131,071 bytes; "GLIBC_TUNABLES=" takes 15 and
    // the addition 23.
    struct Case {
        qsizetype inheritedBytes;
        bool added;
    };
    const Case cases[] = {{131000, true}, {131033, true}, {131034, false}, {131040, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inheritedBytes);
        // The prefix is 27 characters long, so padding with inheritedBytes - 27 ones makes the
        // whole value exactly inheritedBytes long.
        const QString inherited = QStringLiteral("glibc.malloc.arena_max=2:x=") +
                                  QString(c.inheritedBytes - 27, QLatin1Char('1'));
        ASSERT_EQ(inherited.size(), c.inheritedBytes);
        const QString handed = converterMemoryTunables(inherited);
        EXPECT_EQ(handed == inherited, !c.added);
        // The handed value chooses large pages exactly when the addition was made, since the
        // padding holds no hugetlb entry.
        EXPECT_EQ(tunablesChooseLargePages(handed), c.added);
    }
}
#endif

// Only an entry named exactly glibc.malloc.hugetlb counts, and the last such entry decides. A
// value of 0 does not choose large pages, while 1 and 2 do.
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
    for (const auto& [tunables, chosen] : cases) {
        EXPECT_EQ(tunablesChooseLargePages(QString::fromUtf8(tunables)), chosen) << tunables;
    }
}
