// SPDX-License-Identifier: GPL-3.0-or-later
// The proof of a join, from what djvused and djvudump printed: a sound join passes, and each
// way a join can go wrong is named.

#include "core/split/JoinCheck.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// This is the directory line for the shared annotation file, of kind "A", which every page
// includes.
const QString kShared = QStringLiteral("     A      842  shared_anno.iff\n");

// The function builds one directory line for a page. For example, pageLine(2, 3) gives "   2 P
// 6730  p0003.djvu T=3", with the number padded to width 4, the file id zero-padded to four digits
// and the title set to the PDF page.
QString pageLine(int number, int pdfPage) {
    return QStringLiteral("%1 P     6730  p%2.djvu T=%3\n")
        .arg(number, 4)
        .arg(pdfPage, 4, 10, QLatin1Char('0'))
        .arg(pdfPage);
}

// The function builds one page's block in the bundle structure, with one INCL line for each
// space-separated name. An empty string gives no INCL line, and "a a" gives two lines for the same
// file.
QString pageStructure(int pdfPage, const QString& includes) {
    QString text = QStringLiteral(
                       "    FORM:DJVU [6722] {p%1.djvu} [P1] (%2)\n"
                       "      INFO [10]         DjVu 2540x3288\n")
                       .arg(pdfPage, 4, 10, QLatin1Char('0'))
                       .arg(pdfPage);
    for (const QString& file : includes.split(u' ', Qt::SkipEmptyParts)) {
        text += QStringLiteral("      INCL [15]         Indirection chunk --> {%1}\n").arg(file);
    }
    return text;
}

// The outline points at pages 1 and 3 by file id, so the check can match its targets against the
// page files.
const QString kOutline = QStringLiteral(
    "(bookmarks\n (\"One\"\n  \"#p0001.djvu\" )\n (\"Three\"\n  \"#p0003.djvu\" ) )\n");
const QString kMeta = QStringLiteral("Producer\t\"pdfTeX\"\n");

// Three pages in two ranges (1-2, 3), and their sound join.
RangeFacts ranges() {
    // Page 3 is numbered 1 within its own range but 3 in the join, so the check must renumber
    // across ranges.
    return RangeFacts{{kShared + pageLine(1, 1) + pageLine(2, 2), pageLine(1, 3)}, kOutline, kMeta};
}

JoinedFacts joined() {
    JoinedFacts facts;
    facts.directory = kShared + pageLine(1, 1) + pageLine(2, 2) + pageLine(3, 3);
    facts.outline = kOutline;
    facts.metadata = kMeta;
    // The annotations put a link on page 2 that points to page 3's file.
    facts.annotations = QStringLiteral(
        "select \"p0002.djvu\" # page 2\nset-ant\n(maparea \"#p0003.djvu\" \"\" (rect 1 2 3 "
        "4))\n.\n");
    // The bundle holds the shared file as a DJVI, and each page includes it exactly once.
    facts.structure = QStringLiteral(
                          "  FORM:DJVM [100]\n    FORM:DJVI [834] {shared_anno.iff} "
                          "[S]\n") +
                      pageStructure(1, "shared_anno.iff") + pageStructure(2, "shared_anno.iff") +
                      pageStructure(3, "shared_anno.iff");
    return facts;
}

}  // namespace

TEST(JoinCheck, SoundJoinIsProvenAndEachFaultIsNamed) {
    struct Case {
        const char* name;
        std::function<void(RangeFacts&, JoinedFacts&)> change;
        const char* fault;  // a piece of the reason; empty for a proven join
    };
    const Case cases[] = {
        {"sound", [](RangeFacts&, JoinedFacts&) {}, ""},
        {"a page lost", [](RangeFacts&, JoinedFacts& j) { j.directory.remove(pageLine(3, 3)); },
         "2 pages"},
        {"a title lost",
         [](RangeFacts&, JoinedFacts& j) {
             // With its T= part removed, page 3 keeps its file but loses its title.
             j.directory.replace(QStringLiteral("p0003.djvu T=3"), QStringLiteral("p0003.djvu"));
         },
         "page 3"},
        {"pages out of order",
         [](RangeFacts&, JoinedFacts& j) {
             // Pages 2 and 3 are swapped, so the first mismatch is at page 2.
             j.directory = kShared + pageLine(1, 1) + pageLine(2, 3) + pageLine(3, 2);
         },
         "page 2"},
        {"an id twice",
         [](RangeFacts& r, JoinedFacts& j) {
             // Both the second range and the join now hold p0002.djvu, so the same id appears
             // twice.
             r.directories[1] = pageLine(1, 2);
             j.directory = kShared + pageLine(1, 1) + pageLine(2, 2) + pageLine(3, 2);
         },
         "twice"},
        {"the shared annotation as an included file",
         [](RangeFacts&, JoinedFacts& j) {
             j.directory.replace(QStringLiteral("     A"), QStringLiteral("     I"));
         },
         "other files"},
        {"a second shared annotation",
         [](RangeFacts&, JoinedFacts& j) {
             // This adds a second included file beside the shared one.
             j.directory += QStringLiteral("     I      841  shared_anno_1.iff\n");
         },
         "other files"},
        {"a page without the shared annotation",
         [](RangeFacts&, JoinedFacts& j) {
             j.structure.replace(pageStructure(3, "shared_anno.iff"), pageStructure(3, ""));
         },
         "p0003.djvu includes"},
        {"a page including it twice",
         [](RangeFacts&, JoinedFacts& j) {
             j.structure.replace(pageStructure(2, "shared_anno.iff"),
                                 pageStructure(2, "shared_anno.iff shared_anno.iff"));
         },
         "p0002.djvu includes"},
        {"the outline lost", [](RangeFacts&, JoinedFacts& j) { j.outline.clear(); },
         "outline differs"},
        {"the metadata lost", [](RangeFacts&, JoinedFacts& j) { j.metadata.clear(); },
         "metadata differ"},
        {"an outline entry to no page",
         [](RangeFacts& r, JoinedFacts& j) {
             // Both outlines are changed alike so they still match; the fault is only that p0009
             // is no page.
             r.outline.replace(QStringLiteral("p0003"), QStringLiteral("p0009"));
             j.outline = r.outline;
         },
         "#p0009.djvu"},
        {"a link to no page",
         [](RangeFacts&, JoinedFacts& j) {
             j.annotations.replace(QStringLiteral("#p0003"), QStringLiteral("#p0004"));
         },
         "#p0004.djvu"},
        {"a link by page number",
         [](RangeFacts&, JoinedFacts& j) {
             // The link by number "#3" is accepted because the join has three pages.
             j.annotations.replace(QStringLiteral("#p0003.djvu"), QStringLiteral("#3"));
         },
         ""},
        {"a link past the last page number",
         [](RangeFacts&, JoinedFacts& j) {
             // "#4" is past the last of the three pages.
             j.annotations.replace(QStringLiteral("#p0003.djvu"), QStringLiteral("#4"));
         },
         "#4"},
        {"an unreadable range",
         [](RangeFacts& r, JoinedFacts&) { r.directories[1] = QStringLiteral("what?\n"); },
         "range 2"},
        {"an unreadable join",
         [](RangeFacts&, JoinedFacts& j) { j.directory = QStringLiteral("*** error\n"); },
         "joined document could not"},
    };
    // Each case starts from fresh sound facts, so one case's change never carries into the next.
    for (const Case& c : cases) {
        RangeFacts r = ranges();
        JoinedFacts j = joined();
        c.change(r, j);
        // joinFault returns an empty string when the join is proven, and otherwise a reason.
        const QString fault = joinFault(r, j);
        if (QString(c.fault).isEmpty()) {
            EXPECT_TRUE(fault.isEmpty()) << c.name << ": " << fault.toStdString();
        } else {
            EXPECT_TRUE(fault.contains(QLatin1String(c.fault)))
                << c.name << ": " << fault.toStdString();
        }
    }
}

TEST(JoinCheck, DocumentWithoutSharedAnnotationNeedsNoIncludes) {
    RangeFacts r = ranges();
    JoinedFacts j = joined();
    // The shared line is removed from both sides, so the directories still agree.
    r.directories[0].remove(kShared);
    j.directory.remove(kShared);
    for (int page = 1; page <= 3; ++page) {
        // With no shared annotation, every page's INCL lines are dropped.
        j.structure.replace(pageStructure(page, "shared_anno.iff"), pageStructure(page, ""));
    }
    // The metadata is emptied on both sides, so it still matches.
    r.metadata.clear();
    j.metadata.clear();
    EXPECT_EQ(joinFault(r, j), QString());
}
