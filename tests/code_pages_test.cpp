// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/code_pages.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

namespace vantorel {
namespace {

// Checks the table of Cyrillic code pages against the functions that read it: lookup by id, lookup
// by command-line word, and decoding of single bytes. The loops walk the table itself, so a new
// row is covered without touching the tests. Lookups are compared by address, so they must hand
// out the table's own row and not a copy.
TEST(CodePageRegistry, RowsAreFoundByIdAndByWord) {
    for (const CodePageInfo& row : CyrillicCodePages()) {
        EXPECT_EQ(&CodePageInfoFor(row.id), &row) << row.commandLineWord;
        EXPECT_EQ(CodePageNamed(row.commandLineWord), &row) << row.commandLineWord;
    }
    // The command line's own words, other spellings and nothing are not code pages.
    for (const std::string_view word : {"utf8", "auto", "DOS", "koi8", " mac", "", "cp866"})
        EXPECT_EQ(CodePageNamed(word), nullptr) << word;
}

// A set's insert reports false for a value it already holds, so a repeated number, caption, word
// or name fails at the second row that has it.
TEST(CodePageRegistry, EveryNameOfARowIsItsOwn) {
    std::set<int> numbers;
    std::set<std::string_view> captions, words;
    std::set<std::string> encaNames;
    for (const CodePageInfo& row : CyrillicCodePages()) {
        EXPECT_TRUE(numbers.insert(row.windowsCodePage).second) << row.windowsCodePage;
        EXPECT_TRUE(captions.insert(row.menuCaption).second) << row.menuCaption;
        EXPECT_TRUE(words.insert(row.commandLineWord).second) << row.commandLineWord;
        EXPECT_TRUE(encaNames.insert(row.encaName).second) << row.encaName;
        EXPECT_FALSE(row.menuCaption.empty());
        EXPECT_FALSE(row.commandLineWord.empty());
        EXPECT_FALSE(std::string_view(row.encaName).empty());
        // A word the usage line joins with "|" and the shell passes as one argument.
        EXPECT_EQ(row.commandLineWord.find_first_of("| "), std::string_view::npos)
            << row.commandLineWord;
    }
    EXPECT_EQ(words.count("utf8") + words.count("auto"), 0u);
}

TEST(CodePageRegistry, TheReaderDecodesEachRowByItsUpperHalf) {
    for (const CodePageInfo& row : CyrillicCodePages()) {
        EXPECT_TRUE(IsKnownCodePage(row.windowsCodePage)) << row.windowsCodePage;
        // The array starts at byte 0x80, so 0x80 is compared with upperHalf[0] and 0xFF with
        // upperHalf[127].
        for (int b = 0x80; b < 0x100; ++b)
            EXPECT_EQ(SingleByteToUnicode(row.windowsCodePage, static_cast<unsigned char>(b)),
                      row.upperHalf[b - 0x80])
                << row.windowsCodePage << " byte " << b;
    }
}

}  // namespace
}  // namespace vantorel
