// SPDX-License-Identifier: GPL-2.0-or-later
// What a paragraph of one line is in a text whose paragraphs are set apart by empty lines.
#include "convert/block_kinds.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

TEST(BlockKinds, OneLineParagraphs) {
    constexpr auto H = BlockKind::Heading, P = BlockKind::Paragraph, S = BlockKind::SceneBreak;
    const struct {
        std::string line;  // UTF-8
        BlockKind kind;
    } rows[] = {
        // Short and ending with no punctuation: a heading; with punctuation, a paragraph,
        // also when a closing quote or bracket follows it.
        {"Глава первая", H},
        {"Зимний вечер", H},
        {"Кто виноват?", P},
        {"Он сказал: «Нет.»", P},
        {"(Конец.)", P},
        {"Так и было…", P},
        {"Раз, два, три,", P},
        {"Итак:", P},
        {"«Зимний вечер»", H},
        // A dialogue line is no heading, whatever its end.
        {"— Да", P},
        {"– Нет", P},
        {"- Может быть", P},
        // At most 80 characters, the blanks around the line not counted.
        {std::string(80, 'a'), H},
        {std::string(81, 'a'), P},
        {"   " + std::string(80, 'a') + "  ", H},
        // The words a book names its divisions by, with a number or an ordinal word.
        {"Глава 3. Зима", H},
        {"ГЛАВА IV.", H},
        {"Часть первая. Начало", H},
        {"Книга вторая:", H},
        {"Глава двадцать первая.", H},
        {"Эпилог.", H},
        {"Пролог", H},
        {"Часть денег ушла на хлеб.", P},
        {"Глава семьи сказал.", P},
        {"Главарь 3.", P},
        // A number alone, Arabic or Roman.
        {"1", H},
        {"12.", H},
        {"IV", H},
        {"XII.", H},
        {"mix.", P},
        // Ten spaces before it make a heading of any line; nine do not.
        {"          Очень длинная строка, которая заканчивается точкой и идёт далеко.", H},
        {std::string(10, ' ') + std::string(90, 'b') + ".", H},
        {std::string(9, ' ') + std::string(90, 'b') + ".", P},
        // A scene break is neither heading nor paragraph.
        {"* * *", S},
        {"***", S},
        {"  ~ ~ ~  ", S},
        {"-----", S},
        {"=", P},
        {"* *", P},
        {"= = =", S},
        {"* * * .", P},
        {"", P},
        {"   ", P},
    };
    for (const auto& r : rows) EXPECT_EQ(KindOfOneLineBlock(W(r.line)), r.kind) << r.line;
}

TEST(BlockKinds, ShortLines) {
    EXPECT_TRUE(IsShortLine(W("  Глава первая ")));
    EXPECT_TRUE(IsShortLine(std::string(80, 'x')));
    EXPECT_FALSE(IsShortLine(std::string(81, 'x')));
    EXPECT_FALSE(IsShortLine("   "));
    EXPECT_FALSE(IsShortLine(""));
    EXPECT_EQ(TrimBlanks(" \ta b\t "), "a b");
}

}  // namespace
}  // namespace vantorel
