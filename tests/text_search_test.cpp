// SPDX-License-Identifier: GPL-2.0-or-later
// The find bar's plain search: letter case, whole words, forward and back, going round the
// ends, counting; over a flat text and over the same text cut in two at every place.
#include "core/text_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

// Every way of holding the text: flat, and cut in two at each place.
std::vector<TextPieces> holdings(const std::string& text) {
    std::vector<TextPieces> all{TextPieces(text)};
    const std::string_view v(text);
    // The cut runs through size() itself, so the first or the second piece may also be empty: a
    // four-byte text gives six holdings, the flat one and five cuts.
    for (size_t cut = 0; cut <= v.size(); ++cut) all.emplace_back(v.substr(0, cut), v.substr(cut));
    return all;
}

TEST(TextSearch, FindsAsTheOptionsSayAndGoesRoundTheEnds) {
    // In text the bar is the caret and the brackets enclose the match expected; a row without
    // brackets expects none. Backward, a match that starts at the caret is passed over: "сон [сон]
    // |сон" gives the middle word.
    struct Case {
        const char* text;
        const char* needle;
        bool matchCase, wholeWords, backward, wrapped;
    } cases[] = {
        {"|[Мороз] и мороз", "мороз", false, false, false, false},
        {"|Мороз и [мороз]", "мороз", true, false, false, false},
        {"|МОРОЗ и [Мороз]", "Мороз", true, false, false, false},
        {"|[сон]ный, сосонка", "сон", false, false, false, false},
        {"|сонный, сосонка, [сон].", "сон", false, true, false, false},
        {"|сон_ник [Сон]", "сон", false, true, false, false},
        {"[Сон] сонный|", "сон", false, true, false, true},
        {"сон [сон] |сон", "сон", false, false, true, false},
        {"|сон сон [сон]", "сон", false, false, true, true},
        {"[ЁЛКА] ёлка|", "ёлка", false, false, false, true},
        {"|a <P class=x>\r\n[<p ]", "<p ", true, false, false, false},
        {"|строка[\r\nстрока]\r\nстрока", "\r\nстрока", false, false, false, false},
        {"|x [&#8776;] y", "&#8776;", false, true, false, false},
        {"|abc", "x", false, false, false, false},
        {"|abc", "abcd", false, false, false, false},
    };
    for (const Case& c : cases) {
        const test::MarkedText m = test::ParseMarked(c.text);
        // W turns the UTF-8 literal into Windows-1251, one byte a letter, so positions and cuts
        // count whole letters.
        const std::string needle = W(c.needle);
        const SearchOptions options{c.matchCase, c.wholeWords};
        for (const TextPieces& t : holdings(m.text)) {
            const FoundMatch f = FindWrapping(t, needle, m.caret, c.backward, options);
            ASSERT_EQ(f.start, m.start) << c.text << " cut at " << t.first.size();
            // Where nothing is found the wrapped flag is not compared, so its value in those rows
            // has no effect.
            if (f.start >= 0) {
                EXPECT_EQ(f.wrapped, c.wrapped) << c.text;
            }
        }
    }
}

TEST(TextSearch, CountsMatchesThatDoNotOverlapInPiecesAsInOne) {
    struct Case {
        const char* text;
        const char* needle;
        bool matchCase, wholeWords;
        // In "aaaa" the matches of "aa" start at 0 and 2; counting the overlapping one at 1 would
        // give 3.
        size_t count;
    } cases[] = {
        {"aaaa", "aa", false, false, 2},
        {"Мороз, мороз, МОРОЗ", "мороз", false, false, 3},
        {"Мороз, мороз, МОРОЗ", "мороз", true, false, 1},
        {"сон сонный сон. сосон", "сон", false, true, 2},
        {"abc", "", false, false, 0},
    };
    for (const Case& c : cases) {
        const std::string text = W(c.text);
        const std::string needle = W(c.needle);
        const SearchOptions options{c.matchCase, c.wholeWords};
        for (const TextPieces& t : holdings(text)) {
            EXPECT_EQ(CountMatches(t, needle, 0, t.size(), options).count, c.count) << c.text;
            // In stretches of three starts, resuming where each left off.
            size_t total = 0;
            // The end passed is the last start tried, itself included, so at + 2 gives three
            // starts. A match may reach beyond its stretch, and going on from resume rather than
            // at + 3 keeps its tail from being counted again. The loop ends only if resume moves
            // past at, for the empty needle too.
            for (Pos at = 0; at < t.size();) {
                const MatchCount part = CountMatches(t, needle, at, at + 2, options);
                total += part.count;
                at = part.resume;
            }
            EXPECT_EQ(total, c.count) << c.text << " in stretches";
        }
    }
}

TEST(TextSearch, WordBytesAreLettersDigitsAndTheUnderscore) {
    // The cast matters for letters above 0x7F: "я" is 0xFF, which a signed char would pass on as
    // -1.
    for (const char* word : {"a", "Z", "0", "_", "я", "Ё", "ї"})
        EXPECT_TRUE(IsWordByte(static_cast<unsigned char>(W(word)[0]))) << word;
    // "«" and "—" also lie above 0x7F, so a high byte alone does not make a letter.
    for (const char* other : {" ", "-", "«", "—", ".", "&", "\r"})
        EXPECT_FALSE(IsWordByte(static_cast<unsigned char>(W(other)[0]))) << other;
}

}  // namespace
}  // namespace vantorel
