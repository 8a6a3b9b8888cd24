// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/text.h"

#include <gtest/gtest.h>

#include "core/cp1251.h"
#include "core/find.h"
#include "core/text_buffer.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

TEST(TextPrimitives, ClampAndCount) {
    EXPECT_EQ(LeftPart("abc", 5), "abc");
    EXPECT_EQ(LeftPart("abc", 0), "");
    EXPECT_EQ(LeftPart("abc", -2), "");
    EXPECT_EQ(LeftPart("abc", 2), "ab");
    EXPECT_EQ(TailFrom("abc", 0), "abc");
    EXPECT_EQ(TailFrom("abc", 2), "bc");
    EXPECT_EQ(TailFrom("abc", 4), "");
    EXPECT_EQ(DropTail("abc", 3), "");
    EXPECT_EQ(DropTail("abc", 1), "ab");
    EXPECT_EQ(DropTail("abc", -1), "abc");
    EXPECT_EQ(TextPos("abcbc", "bc"), 2);
    EXPECT_EQ(TextPos("abc", "x"), -1);
    EXPECT_EQ(CharPos("abc", 'c'), 3);
    EXPECT_EQ(CharPos("abc", 'z'), -1);
    // Exact comparison: an upper-case tag is not the lower-case one.
    EXPECT_EQ(TextPos("<P>text", "<p>"), -1);
    // Zero bytes are ordinary characters.
    EXPECT_EQ(TextPos(std::string_view("a\0b", 3), "b"), 3);
}

TEST(Cp1251, EveryByteSurvivesTheRoundTripThroughUtf8) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToCp1251(Cp1251ToUtf8(all)), all);
}

TEST(Cp1251, LettersAndSigns) {
    EXPECT_EQ(W("Аяё«»№"), "\xC0\xFF\xB8\xAB\xBB\xB9");
    EXPECT_EQ(Cp1251ToUtf8("\xA8\xB8\x88"), "Ёё€");
    // Characters the code page cannot hold become character references.
    EXPECT_EQ(Utf8ToCp1251("a≈b😀"), "a&#8776;b&#128512;");
    // Bytes that are not UTF-8 are kept as they are.
    EXPECT_EQ(Utf8ToCp1251("\xE0\xE1 x"), "\xE0\xE1 x");
}

TEST(Cp1251, MultiByteUtf8Recognised) {
    EXPECT_TRUE(IsMultiByteUtf8("Привет"));
    EXPECT_FALSE(IsMultiByteUtf8("plain ascii"));
    EXPECT_FALSE(IsMultiByteUtf8(W("Привет")));
    EXPECT_FALSE(IsMultiByteUtf8("\xC0\x80"));  // overlong form
}

TEST(FindIgnoreCase, Table) {
    struct Row {
        std::string hay, needle;
        Pos from, to, expected;
    };
    const Row rows[] = {
        {"x<HTML>", "<html>", 1, 6, 1},
        {"<html>", "<html>", 1, 5, -1},  // a tag at the very first character is not seen
        {"<html>", "<html>", 0, 5, 0},
        {W("абв ГДЕ"), W("где"), 0, 100, 4},
        {W("ЁЛКА"), W("ёлка"), 0, 3, 0},
        {"aaa", "", 0, 3, -1},
        {"abc", "abcd", 0, 3, -1},
        {"ab ab", "ab", 1, 3, 3},
        {"ab ab", "ab", 1, 2, -1},
        {"ab ab", "AB", -5, 100, 0},
        {std::string("a\0<b", 4), "<B", 0, 4, 2},
    };
    for (const auto& r : rows)
        EXPECT_EQ(FindIgnoreCase(r.hay, r.needle, r.from, r.to), r.expected)
            << r.hay << " / " << r.needle;
}

TEST(TextBuffer, SelectionAndReplace) {
    TextBuffer b("hello world");
    b.setSelectionStart(6);
    b.setSelectionLength(5);
    EXPECT_EQ(b.selectedText(), "world");
    b.replaceSelection("there");
    EXPECT_EQ(b.text(), "hello there");
    EXPECT_EQ(b.selectionStart(), 11);
    EXPECT_EQ(b.selectionLength(), 0);
    // A negative end selects to the end of the text.
    b.setSelectionStart(2);
    b.setSelectionLength(-10);
    EXPECT_EQ(b.selectedText(), "llo there");
    // Positions are clamped to the text.
    b.setSelectionStart(100);
    EXPECT_EQ(b.selectionStart(), 11);
    b.setSelectionStart(-1);
    EXPECT_EQ(b.selectionStart(), 0);
}

}  // namespace
}  // namespace vantorel
