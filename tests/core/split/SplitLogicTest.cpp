// SPDX-License-Identifier: GPL-3.0-or-later
// The pure logic of a split conversion: the page ranges, the converter options of each
// range, and the reading of what DjVuLibre's tools print about ranges and joins.

#include "core/converter/pdf2djvu/PartOptions.h"
#include "core/split/JoinTools.h"
#include "core/split/PageRanges.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <ostream>

// Lets GoogleTest print a PageRange as "first-last" in failure messages instead of raw bytes.
inline void PrintTo(const PageRange& range, std::ostream* out) {
    *out << range.first << '-' << range.last;
}

TEST(PageRanges, CoverEveryPageOnceInOrder) {
    struct Case {
        const char* name;
        int pages;
        int parts;
        QList<PageRange> expected;
        // Defaults to 1.0, the plain even split, so only the weighted cases give it.
        double firstPageCost = 1.0;
    };
    // Zero or negative pages give no ranges, and zero parts count as one. Uneven counts put the
    // shorter ranges first: 17 pages in 3 give 5, 6, 6. Parts beyond the page count give one-page
    // ranges. A first-page cost above 1 shrinks the first range: with 1.15, 240 pages in 2 give
    // 112 and 128, as 112 × 1.15 ≈ 128.8. A cost below 1 changes nothing.
    const Case cases[] = {
        {"no pages", 0, 3, {}},
        {"negative pages", -4, 3, {}},
        {"one part", 17, 1, {{1, 17}}},
        {"no parts means one", 17, 0, {{1, 17}}},
        {"even", 12, 3, {{1, 4}, {5, 8}, {9, 12}}},
        {"shorter ones first", 17, 3, {{1, 5}, {6, 11}, {12, 17}}},
        {"two of seven", 7, 2, {{1, 3}, {4, 7}}},
        {"more parts than pages", 3, 8, {{1, 1}, {2, 2}, {3, 3}}},
        {"a huge document", 2000000000, 2, {{1, 1000000000}, {1000000001, 2000000000}}},
        // A first range whose pages cost more gets fewer of them.
        {"dearer first pages", 240, 2, {{1, 112}, {113, 240}}, 1.15},
        {"dearer first of three", 100, 3, {{1, 30}, {31, 65}, {66, 100}}, 1.15},
        {"dearer but as few as can be", 3, 3, {{1, 1}, {2, 2}, {3, 3}}, 1.15},
        {"dearer, one part", 17, 1, {{1, 17}}, 1.15},
        {"cheaper first pages are as any", 12, 3, {{1, 4}, {5, 8}, {9, 12}}, 0.5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pageRanges(c.pages, c.parts, c.firstPageCost), c.expected) << c.name;
    }
}

// The first range gets the user's options plus only --pages. Later ranges also get --no-metadata
// and --no-outline, in that order, so only the first range brings the document's metadata and
// outline.
TEST(PartOptions, RangesAfterTheFirstLeaveOutMetadataAndOutline) {
    const QStringList user{QStringLiteral("--dpi=150"), QStringLiteral("--verbatim-metadata")};
    EXPECT_EQ(partConverterOptions(user, 1, 6, true), user + QStringList{"--pages=1-6"});
    EXPECT_EQ(partConverterOptions(user, 7, 12, false),
              (user + QStringList{"--pages=7-12", "--no-metadata", "--no-outline"}));
}

// 1.15 only with the flag true and no --no-metadata among the options; otherwise 1.0.
TEST(PartOptions, FirstRangePagesCostMoreWithTheMetadataOnLightPages) {
    const QStringList none;
    EXPECT_DOUBLE_EQ(firstRangePageCost(none, true), 1.15);
    EXPECT_DOUBLE_EQ(firstRangePageCost(none, false), 1.0);
    EXPECT_DOUBLE_EQ(firstRangePageCost({QStringLiteral("--no-metadata")}, true), 1.0);
}

// Each option is checked next to --lossy, and a non-empty text counts as a refusal. Templates
// using dpage, or label with '*', are refused; page with '*', plain label and other options pass.
TEST(PartOptions, TemplatesThatCountConvertedPagesRefuseTheSplit) {
    struct Case {
        const char* option;
        bool refused;
    };
    const Case cases[] = {
        {"--dpi=300", false},
        {"--page-id-template=p{page:04*}.djvu", false},
        {"--page-id-prefix=x", false},
        {"--page-title-template={label}", false},
        {"--page-title-template=Page {page:*}", false},
        {"--page-id-template=p{dpage:04*}.djvu", true},
        {"--page-title-template={dpage}", true},
        {"--page-title-template={label:*}", true},
    };
    for (const Case& c : cases) {
        const QString refusal = splitRefusal({QStringLiteral("--lossy"), QString(c.option)});
        EXPECT_EQ(!refusal.isEmpty(), c.refused) << c.option << " " << refusal.toStdString();
    }
}

// A page line's title is everything after its first "T=", trailing space included ("Seite \"ä\"
// T=y "). With no title, the title is the file name, as it is for every non-page entry.
TEST(JoinTools, DirectoryListingIsReadLineByLine) {
    const QString listing = QStringLiteral(
        "     A      842  shared_anno.iff\n"
        "   1 P     6730  p0001.djvu T=1\n"
        "   2 P     8033  p0002.djvu\n"
        "  10 P     8033  p0010.djvu T=Seite \"ä\" T=y \n"
        "     I      841  shared_anno_1.iff\n"
        "     T      100  thumb.thm\n");
    QList<DirectoryEntry> entries;
    ASSERT_TRUE(readDirectory(listing, &entries));
    using Kind = DirectoryEntry::Kind;
    const QList<DirectoryEntry> expected{
        {Kind::SharedAnnotation, "shared_anno.iff", "shared_anno.iff"},
        {Kind::Page, "p0001.djvu", "1"},
        {Kind::Page, "p0002.djvu", "p0002.djvu"},
        {Kind::Page, "p0010.djvu", QStringLiteral("Seite \"ä\" T=y ")},
        {Kind::Included, "shared_anno_1.iff", "shared_anno_1.iff"},
        {Kind::Thumbnails, "thumb.thm", "thumb.thm"},
    };
    // Comparing only up to the shorter list keeps a wrong entry count from indexing past the end;
    // the size check reports the mismatch.
    EXPECT_EQ(entries.size(), expected.size());
    for (int i = 0; i < std::min(entries.size(), expected.size()); ++i) {
        EXPECT_TRUE(entries[i] == expected[i]) << i << " " << entries[i].title.toStdString();
    }
    // Refused: a line that is not an entry, a second line carrying on a title, and a title on a
    // shared annotation entry.
    for (const char* bad : {"garbage\n", "   1 P     6730  p0001.djvu T=1\nline two of a title\n",
                            "     A      842  shared_anno.iff T=x\n"}) {
        EXPECT_FALSE(readDirectory(QString::fromUtf8(bad), &entries)) << bad;
    }
}

// Only page forms (FORM:DJVU) become keys, each listing the names from its INCL lines. The shared
// DJVI form is no key, and a page without INCL is present with an empty list.
TEST(JoinTools, StructureTellsWhatEachPageIncludes) {
    const QString dump = QStringLiteral(
        "  FORM:DJVM [129270] \n"
        "    DIRM [205]        Document directory (bundled, 3 files 2 pages)\n"
        "    NAVM [424] \n"
        "    FORM:DJVI [834] {shared_anno.iff} [S]\n"
        "      ANTz [822]        Page annotation (hyperlinks, etc.)\n"
        "    FORM:DJVU [6722] {p0001.djvu} [P1] (a {title})\n"
        "      INFO [10]         DjVu 2540x3288, v24, 300 dpi, gamma=2.2\n"
        "      INCL [15]         Indirection chunk --> {shared_anno.iff}\n"
        "      Sjbz [4870]       JB2 bilevel data\n"
        "    FORM:DJVU [7639] {p0007.djvu} [P2]\n"
        "      INFO [10]         DjVu 2540x3288, v24, 300 dpi, gamma=2.2\n"
        "      TXTz [2251]       Hidden text (text, etc.)\n");
    const QHash<QString, QStringList> included = includedFiles(dump);
    EXPECT_EQ(included.size(), 2);
    EXPECT_EQ(included.value("p0001.djvu"), QStringList{"shared_anno.iff"});
    EXPECT_TRUE(included.contains("p0007.djvu"));
    EXPECT_TRUE(included.value("p0007.djvu").isEmpty());
}

// Only link and bookmark targets that start with '#' are kept, without the '#', in the order they
// appear. An external URL with a fragment, a "#..." inside a comment string and a bookmark title
// starting with '#' are passed over.
TEST(JoinTools, InternalTargetsOfLinksAndOutline) {
    const QString annotations = QStringLiteral(
        "select \"p0005.djvu\" # page 5\nset-ant\n"
        "(maparea \"#p0014.djvu\" \"\" (rect 764 2528 216 37) (border #ff0000))\n"
        "(maparea \"http://example.org/#x\" \"\" (rect 1 2 3 4))\n"
        "(maparea \"#7\" \"see \\\"#p0001.djvu\\\"\" (rect 1 2 3 4))\n.\n");
    EXPECT_EQ(internalTargets(annotations), (QStringList{"p0014.djvu", "7"}));
    const QString outline = QStringLiteral(
        "(bookmarks\n (\"1. Introduction\"\n  \"#p0001.djvu\"\n  (\"#not a target\"\n"
        "   \"#p0002.djvu\" ) ) )\n");
    EXPECT_EQ(internalTargets(outline), (QStringList{"p0001.djvu", "p0002.djvu"}));
}

// Pages are numbered from 7 in order, and a page whose title is its file name gets no line. Quotes
// and backslashes are escaped, a tab becomes \011, and non-ASCII stays as UTF-8 bytes. A single
// untitled page gives an empty script.
TEST(JoinTools, TitleScriptQuotesForDjvused) {
    using Kind = DirectoryEntry::Kind;
    const QList<DirectoryEntry> pages{
        {Kind::Page, "p0007.djvu", "7"},
        {Kind::Page, "p0008.djvu", "p0008.djvu"},
        {Kind::Page, "p0009.djvu", QStringLiteral("a \"q\" \\ ä\tz")},
    };
    EXPECT_EQ(pageTitleScript(pages, 7),
              QByteArray("select 7; set-page-title \"7\"\n"
                         "select 9; set-page-title \"a \\\"q\\\" \\\\ \xc3\xa4\\011z\"\n"));
    EXPECT_TRUE(pageTitleScript({{Kind::Page, "p1.djvu", "p1.djvu"}}, 1).isEmpty());
}

// For DjVuLibre's "***" output the message is the first line without its "*** [..] " prefix.
// Otherwise it is the last line, trimmed, and empty input gives an empty message.
TEST(JoinTools, ToolMessageIsDjvuLibresFirstLine) {
    EXPECT_EQ(toolMessage(QStringLiteral("*** [1-11711] Failed to open 'x': No such file.\n"
                                         "*** (ByteStream.cpp:747)\n*** 'void f()'\n")),
              QStringLiteral("Failed to open 'x': No such file."));
    EXPECT_EQ(toolMessage(QStringLiteral("first\nlast \n")), QStringLiteral("last"));
    EXPECT_EQ(toolMessage(QString()), QString());
}
