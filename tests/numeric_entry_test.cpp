// SPDX-License-Identifier: GPL-2.0-or-later
#include "settings/numeric_entry.h"

#include <gtest/gtest.h>

namespace vantorel {
namespace {

// Each row: the box's text after a change, and what the box holds once the check has
// finished running on it.
struct FilterCase {
    const char* text;
    const char* kept;
};

TEST(NumericEntryFilter, KeepsOrShortensTheText) {
    const FilterCase cases[] = {
        {"", ""},
        {"1", "1"},
        {"123", "123"},
        {"1234", "123"},   // the fourth digit
                           // typed
        {"12a", "12"},     // a letter typed after two digits
        {"a", ""},         // a letter typed into the empty box
        {"abc", ""},       // pasted letters leave nothing
        {"a5", "a5"},      // only the last character is examined
        {"12345", "123"},  // five digits pasted
        {"1234a", "123"},
        {"12a4", "12"},  // too long, then ends in a letter
        {"-5", "-5"},
        {"5-", "5-"},
        {"--", "--"},
        {"1 ", "1"},
        {"+", ""},
        {"1.5", "1.5"},
        {"1,", "1"},
        {"ж", ""},  // a two-byte character is one character
        {"жж5", "жж5"},
        {"жжж5", ""},  // four characters, then letters back to the start
        {"1жжж", "1"},
        {"12345ж", "123"},
        {"12345ж", "123"},
        {"12€", "12"},   // three-byte character
        {"1😀", "1"},     // four-byte character
        {"1\x80", "1"},  // a stray byte counts as a character of its own
        {"\xd0", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumericEntryFilter(c.text), c.kept) << "text \"" << c.text << '"';
    }
}

TEST(NumericEntryFilter, OneRunRemovesAtMostOneCharacter) {
    std::string text = "12345";
    EXPECT_TRUE(FilterNumericEntryOnce(text));
    EXPECT_EQ(text, "1234");
    EXPECT_TRUE(FilterNumericEntryOnce(text));
    EXPECT_EQ(text, "123");
    EXPECT_FALSE(FilterNumericEntryOnce(text));
    EXPECT_EQ(text, "123");
    std::string empty;
    EXPECT_FALSE(FilterNumericEntryOnce(empty));
}

TEST(NumericEntryFilter, LongPasteEndsQuickly) {
    // The removals run one after another, not nested, so a long paste costs no stack.
    EXPECT_EQ(NumericEntryFilter(std::string(1'000'000, '7')), "777");
}

TEST(NumericEntryFilter, OnlyTheFontNameQuestionTakesAnyText) {
    EXPECT_FALSE(PromptChecksNumbers("Введите имя шрифта:"));
    EXPECT_TRUE(PromptChecksNumbers("Введите размер шрифта (1-2 цифры):"));
    EXPECT_TRUE(PromptChecksNumbers("Введите размер отступа от левого края:"));
    EXPECT_TRUE(PromptChecksNumbers("введите имя шрифта:"));  // exact comparison
    EXPECT_TRUE(PromptChecksNumbers("Введите имя шрифта: "));
    EXPECT_TRUE(PromptChecksNumbers(""));
}

}  // namespace
}  // namespace vantorel
