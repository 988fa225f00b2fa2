// SPDX-License-Identifier: GPL-3.0-or-later
// The hidden text built from Tesseract's TSV output, the page survey read from djvused's
// dump, and the names of Tesseract's languages: pure text in, text out.

#include "core/ocr/PageText.h"
#include "core/ocr/TesseractProfile.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

// The header line of Tesseract's TSV with its twelve columns; a text without it, as in the last
// case below, yields no page text.
const QString kHeading = QStringLiteral(
    "level\tpage_num\tblock_num\tpar_num\tline_num\tword_num\tleft\ttop\twidth\theight\tconf\t"
    "text\n");

// A TSV row: level, block, paragraph, line, word, box, text.
QString row(int level, int block, int par, int line, int word, int left, int top, int width,
            int height, const QString& text = QString()) {
    // page_num is always 1, and conf is 96.5 for word rows (level 5) and -1 otherwise; for
    // example, row(5,1,1,1,1,10,20,30,40,"Word") gives
    // "5\t1\t1\t1\t1\t1\t10\t20\t30\t40\t96.5\tWord\n".
    return QStringLiteral("%1\t1\t%2\t%3\t%4\t%5\t%6\t%7\t%8\t%9\t")
               .arg(level)
               .arg(block)
               .arg(par)
               .arg(line)
               .arg(word)
               .arg(left)
               .arg(top)
               .arg(width)
               .arg(height) +
           (level == 5 ? QStringLiteral("96.5\t") : QStringLiteral("-1\t")) + text + u'\n';
}

}  // namespace

// TSV boxes are top-left based and the zones are bottom-left based: a word at top 20 with height
// 40 on a 2000-high page spans 2000-20-40=1940 to 1980. A 500x1000 image on a 1000x2000 page
// scales by 2, so left 10, width 30 becomes 20 to 80. Boxes running past the page are clamped:
// 990+30 becomes 1000, and 2000-1990-40=-30 becomes 0. Each line and paragraph box is the union of
// its words, and two blocks give separate paragraphs even with the same par_num.
TEST(PageText, TsvBecomesZonesFromTheBottomLeft) {
    struct Case {
        const char* name;
        QString tsv;
        int width;
        int height;
        QString expected;
    };
    // The level 1 row gives the image size; here it equals the page size, so no scaling is
    // applied.
    const QString page = row(1, 0, 0, 0, 0, 0, 0, 1000, 2000);
    const Case cases[] = {
        {"no words", kHeading + page + row(2, 1, 0, 0, 0, 10, 10, 100, 100), 1000, 2000, ""},
        {"blank words are left out", kHeading + page + row(5, 1, 1, 1, 1, 10, 20, 30, 40, " "),
         1000, 2000, ""},
        {"one word, y flipped",
         kHeading + page + row(4, 1, 1, 1, 0, 10, 20, 30, 40) +
             row(5, 1, 1, 1, 1, 10, 20, 30, 40, "Word"),
         1000, 2000,
         "(page 0 0 1000 2000\n (para 10 1940 40 1980\n  (line 10 1940 40 1980\n"
         "   (word 10 1940 40 1980 \"Word\"))))"},
        {"two lines of one paragraph, boxes cover their words",
         kHeading + page + row(5, 1, 1, 1, 1, 100, 100, 50, 20, "ab") +
             row(5, 1, 1, 1, 2, 160, 95, 40, 30, "cd") + row(5, 1, 1, 2, 1, 100, 200, 10, 10, "e"),
         1000, 2000,
         "(page 0 0 1000 2000\n (para 100 1790 200 1905\n  (line 100 1875 200 1905\n"
         "   (word 100 1880 150 1900 \"ab\")\n   (word 160 1875 200 1905 \"cd\"))\n"
         "  (line 100 1790 110 1800\n   (word 100 1790 110 1800 \"e\"))))"},
        {"paragraphs of two blocks stay apart",
         kHeading + page + row(5, 1, 1, 1, 1, 0, 0, 10, 10, "a") +
             row(5, 2, 1, 1, 1, 0, 100, 10, 10, "b"),
         1000, 2000,
         "(page 0 0 1000 2000\n (para 0 1990 10 2000\n  (line 0 1990 10 2000\n"
         "   (word 0 1990 10 2000 \"a\")))\n (para 0 1890 10 1900\n  (line 0 1890 10 1900\n"
         "   (word 0 1890 10 1900 \"b\"))))"},
        {"an image half the page's size is scaled up",
         kHeading + row(1, 0, 0, 0, 0, 0, 0, 500, 1000) + row(5, 1, 1, 1, 1, 10, 20, 30, 40, "x"),
         1000, 2000,
         "(page 0 0 1000 2000\n (para 20 1880 80 1960\n  (line 20 1880 80 1960\n"
         "   (word 20 1880 80 1960 \"x\"))))"},
        {"boxes past the page are kept inside it",
         kHeading + page + row(5, 1, 1, 1, 1, 990, 1990, 30, 40, "edge"), 1000, 2000,
         "(page 0 0 1000 2000\n (para 990 0 1000 10\n  (line 990 0 1000 10\n"
         "   (word 990 0 1000 10 \"edge\"))))"},
        {"quotes and backslashes escaped",
         kHeading + page + row(5, 1, 1, 1, 1, 0, 0, 10, 10, "say \"a\\b\""), 1000, 2000,
         "(page 0 0 1000 2000\n (para 0 1990 10 2000\n  (line 0 1990 10 2000\n"
         "   (word 0 1990 10 2000 \"say \\\"a\\\\b\\\"\"))))"},
        {"not Tesseract's TSV", "<html>not tsv</html>", 1000, 2000, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pageTextFromTsv(c.tsv, c.width, c.height), c.expected) << c.name;
    }
}

// Quotes and backslashes get a backslash, a tab becomes the octal escape \011, non-ASCII text
// passes through unchanged, and an empty word still gets its two quotes.
TEST(PageText, WordsAreQuotedAsDjvusedReadsThem) {
    const struct {
        QString word;
        QString quoted;
    } cases[] = {
        {"plain", "\"plain\""},
        {"a\"b", "\"a\\\"b\""},
        {"a\\b", "\"a\\\\b\""},
        {"tab\there", "\"tab\\011here\""},
        {QStringLiteral("caf\u00e9 \u4e2d"), QStringLiteral("\"caf\u00e9 \u4e2d\"")},
        {"", "\"\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quotedDjvuText(c.word), c.quoted) << c.word.toStdString();
    }
}

// The survey selects and dumps pages 1 to n; the edit script gives each listed page select,
// set-txt, its text and a closing ".", then saves bundled to the path, quoted the same way as
// words.
TEST(PageText, ScriptsSetEachPageAndSaveElsewhere) {
    EXPECT_EQ(pageSurveyScript(2), "select 1\ndump\nselect 2\ndump\n");
    EXPECT_EQ(djvusedScript({{2, "(page 0 0 1 1)"}, {5, "(page 0 0 2 2)"}}, "/out/a \"b\".part"),
              "select 2\nset-txt\n(page 0 0 1 1)\n.\nselect 5\nset-txt\n(page 0 0 2 2)\n.\n"
              "save-bundled \"/out/a \\\"b\\\".part\"\n");
}

// Every FORM:DJVU starts a page, its INFO line gives WxH, and either a TXTz or a TXTa chunk marks
// hidden text; the INCL line does not count as a page.
TEST(PageText, DumpTellsEachPagesSizeAndText) {
    const QString dump = QStringLiteral(
        "  FORM:DJVU [1943] \n"
        "    INFO [10]         DjVu 2479x3508, v24, 300 dpi, gamma=2.2\n"
        "    INCL [15]         Indirection chunk --> {shared_anno.iff}\n"
        "    Sjbz [1349]       JB2 bilevel data\n"
        "    TXTz [531]        Hidden text (text, etc.)\n"
        "  FORM:DJVU [1403] \n"
        "    INFO [10]         DjVu 1240x1754, v24, 150 dpi, gamma=2.2\n"
        "    Sjbz [1349]       JB2 bilevel data\n"
        "  FORM:DJVU [22] \n"
        "    INFO [10]         DjVu 10x20, v24, 300 dpi, gamma=2.2\n"
        "    TXTa [5]          Hidden text (text, etc.)\n");
    const auto pages = pagesFromDump(dump);
    ASSERT_TRUE(pages);
    ASSERT_EQ(pages->size(), 3);
    const struct {
        int width;
        int height;
        bool hasText;
    } expected[] = {{2479, 3508, true}, {1240, 1754, false}, {10, 20, true}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ((*pages)[i].width, expected[i].width) << i;
        EXPECT_EQ((*pages)[i].height, expected[i].height) << i;
        EXPECT_EQ((*pages)[i].hasText, expected[i].hasText) << i;
    }
    // A page with no INFO size makes the whole result empty, while an empty dump gives a present
    // but empty list.
    EXPECT_FALSE(pagesFromDump("  FORM:DJVU [1]\n    Sjbz [1] JB2\n")) << "a page without size";
    EXPECT_TRUE(pagesFromDump("")->isEmpty());
}

// Names are split on '+', and any empty part, a space, a "..", or a ';' rejects the whole spec;
// the form error is non-empty exactly when no names come back.
TEST(TesseractLanguages, NamesPackagesAndMissingOnes) {
    const struct {
        QString languages;
        QStringList names;
    } forms[] = {
        {"eng", {"eng"}},
        {"deu+eng", {"deu", "eng"}},
        {"chi_sim+script/Latin", {"chi_sim", "script/Latin"}},
        {"", {}},
        {"eng+", {}},
        {"+eng", {}},
        {"eng deu", {}},
        {"../eng", {}},
        {"eng;rm", {}},
    };
    for (const auto& form : forms) {
        EXPECT_EQ(ocrLanguageNames(form.languages), form.names) << form.languages.toStdString();
        EXPECT_EQ(ocrLanguagesFormError(form.languages).isEmpty(), !form.names.isEmpty())
            << form.languages.toStdString();
    }
    const struct {
        QString language;
        QString package;
    } packages[] = {
        {"eng", "tesseract-ocr-eng"},
        {"deu", "tesseract-ocr-deu"},
        {"chi_sim", "tesseract-ocr-chi-sim"},
        {"deu_latf", "tesseract-ocr-deu-latf"},
        {"script/Latin", "tesseract-ocr-script-latn"},
        {"script/Cyrillic", "tesseract-ocr-script-cyrl"},
    };
    for (const auto& p : packages) {
        EXPECT_EQ(debianPackageForLanguage(p.language), p.package) << p.language.toStdString();
    }
    // The header line of the listing is skipped, and every following line is a language.
    const QString listed = QStringLiteral(
        "List of available languages in \"/usr/share/tesseract-ocr/5/tessdata/\" (3):\neng\n"
        "osd\nscript/Latin\n");
    EXPECT_EQ(installedLanguages(listed), QStringList({"eng", "osd", "script/Latin"}));
    EXPECT_EQ(missingLanguagesMessage({"eng"}, {"eng", "osd"}), "");
    // A single missing language gets singular wording; several are joined with commas in the text
    // and with spaces in the apt command.
    EXPECT_EQ(missingLanguagesMessage({"deu", "eng"}, {"eng"}),
              "Tesseract has no language deu installed; on Debian or Ubuntu, install the "
              "package tesseract-ocr-deu (sudo apt install tesseract-ocr-deu).");
    EXPECT_EQ(missingLanguagesMessage({"deu", "fra"}, {"eng"}),
              "Tesseract has no languages deu, fra installed; on Debian or Ubuntu, install the "
              "packages tesseract-ocr-deu, tesseract-ocr-fra (sudo apt install "
              "tesseract-ocr-deu tesseract-ocr-fra).");
}

// Every argument is its own list item, so paths with spaces such as "/s/page 1.tif" need no
// quoting; recognition always adds --psm 3 and the tsv config.
TEST(TesseractLanguages, ProgramsGetTheirArgumentsOneByOne) {
    EXPECT_EQ(recognitionArguments("/s/page 1.tif", "/s/page 1", "deu+eng"),
              QStringList({"/s/page 1.tif", "/s/page 1", "-l", "deu+eng", "--psm", "3", "tsv"}));
    EXPECT_EQ(pageImageArguments("/o/.part", 12, "/s/p.pgm"),
              QStringList({"-format=pgm", "-page=12", "/o/.part", "/s/p.pgm"}));
    EXPECT_EQ(pageImageFileName(12), "page-12.pgm");
    EXPECT_EQ(djvusedArguments("/o/.part", "/s/x.djvused"),
              QStringList({"-f", "/s/x.djvused", "/o/.part"}));
    EXPECT_EQ(pageCountArguments("/o/.t.part"), QStringList({"/o/.t.part", "-e", "n"}));
}
