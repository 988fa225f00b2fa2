// SPDX-License-Identifier: GPL-3.0-or-later
// The check of Tesseract's languages before a run, against stand-in tesseract programs.

#include "core/ocr/LanguageCheck.h"

#include "support/FakeConverter.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kListing = QStringLiteral(
    "echo 'List of available languages in \"/usr/share/tesseract-ocr/5/tessdata/\" (2):'\n"
    "echo eng\necho osd\n");

}  // namespace

// Each case pairs a language spec and a tesseract path with a part of the expected message; a path
// that leads nowhere suggests installing tesseract-ocr with the language package, while a folder
// counts as not found.
TEST(OcrLanguageCheck, RefusesWhatTesseractCannotRecognise) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString lists = fake::writeConverter(folder.path(), "lists", kListing);
    const QString fails = fake::writeConverter(folder.path(), "fails", "echo broken >&2; exit 1");
    const QString crashes = fake::writeConverter(folder.path(), "crashes", "kill -SEGV $$");
    const struct {
        const char* name;
        QString languages;
        QString tesseract;
        QString expected;  // a part of the message; empty for none
    } cases[] = {
        {"installed", "eng", lists, ""},
        {"one missing", "deu+eng", lists, "tesseract-ocr-deu"},
        {"no such program", "eng", folder.path() + "/none",
         "sudo apt install tesseract-ocr tesseract-ocr-eng"},
        {"a folder", "eng", folder.path(), "not found"},
        {"fails to list", "eng", fails, "did not list its languages"},
        {"crashes", "eng", crashes, "did not list its languages"},
        {"bad form", "eng+", lists, "--ocr takes"},
    };
    for (const auto& c : cases) {
        const QString problem = ocrLanguageProblem(c.languages, c.tesseract);
        // An empty expected part means the check must return an empty string, not merely a string
        // containing "".
        if (c.expected.isEmpty()) {
            EXPECT_EQ(problem, "") << c.name;
        } else {
            EXPECT_TRUE(problem.contains(c.expected)) << c.name << ": " << problem.toStdString();
        }
    }
}

// Without a path argument, the program named tesseract is looked up on PATH; the inner block
// restores PATH before the second ScopedEnv points it at an empty folder.
TEST(OcrLanguageCheck, FindsTesseractOnThePath) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    fake::writeConverter(folder.path(), "tesseract", kListing);
    {
        ScopedEnv path("PATH", QFile::encodeName(folder.path()));
        EXPECT_EQ(ocrLanguageProblem("eng"), "");
        EXPECT_TRUE(ocrLanguageProblem("fra").contains("tesseract-ocr-fra"));
    }
    QTemporaryDir empty;
    ScopedEnv path("PATH", QFile::encodeName(empty.path()));
    // With no tesseract on PATH at all, the message says it was not found.
    EXPECT_TRUE(ocrLanguageProblem("eng").contains("was not found"));
}
