// SPDX-License-Identifier: GPL-2.0-or-later
// The gap buffer the editor's mirror is kept in, and reads and finds over a text held in two
// pieces, against the same operations on one flat string.
#include "core/gap_buffer.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "core/find.h"
#include "core/text_pieces.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

std::string joined(const TextPieces& t) { return std::string(t.first) + std::string(t.second); }

// Edits at random places, of random sizes (some larger than any gap, so the buffer grows),
// with the text made flat now and then: the buffer always holds what a flat string holds.
TEST(GapBuffer, EditsAtRandomPlacesAgreeWithAFlatString) {
    std::mt19937 rng(1251);
    for (int round = 0; round < 20; ++round) {
        GapBuffer buffer;
        std::string flat;
        if (round % 2) {
            flat = std::string(rng() % 3000, 'a');
            buffer.assign(flat);
        }
        for (int step = 0; step < 300; ++step) {
            const Pos size = static_cast<Pos>(flat.size());
            const Pos start = static_cast<Pos>(rng() % static_cast<unsigned>(size + 1));
            const Pos length = static_cast<Pos>(rng() % 40);
            std::string bytes(rng() % 8 == 0 ? rng() % 9000 : rng() % 6, '\0');
            for (char& c : bytes) c = static_cast<char>(rng());
            buffer.replace(start, length, bytes);
            flat.replace(static_cast<size_t>(start),
                         std::min(static_cast<size_t>(length), flat.size() - start), bytes);
            ASSERT_EQ(buffer.size(), static_cast<Pos>(flat.size()));
            ASSERT_EQ(joined(buffer.pieces()), flat) << round << " " << step;
            if (!flat.empty()) {
                const Pos p = static_cast<Pos>(rng() % flat.size());
                ASSERT_EQ(buffer.at(p), flat[static_cast<size_t>(p)]);
            }
            if (rng() % 25 == 0) {
                ASSERT_EQ(buffer.flat(), flat);
                ASSERT_TRUE(buffer.pieces().second.empty());
            }
        }
        // Given away whole, and taken back.
        std::string out = buffer.release();
        EXPECT_EQ(out, flat);
        EXPECT_EQ(buffer.size(), 0);
        buffer.take(std::move(out));
        buffer.replace(0, 0, "x");
        EXPECT_EQ(joined(buffer.pieces()), "x" + flat);
    }
}

TEST(GapBuffer, ReplaceClampsToTheText) {
    GapBuffer b;
    b.assign("abc");
    b.replace(2, 99, "XY");
    EXPECT_EQ(joined(b.pieces()), "abXY");
    b.replace(99, 5, "!");
    EXPECT_EQ(joined(b.pieces()), "abXY!");
    b.replace(-3, 1, "");
    EXPECT_EQ(joined(b.pieces()), "bXY!");
    b.assign(b.flat().substr(1));  // a view of the buffer itself
    EXPECT_EQ(joined(b.pieces()), "XY!");
}

// Every split of the text into two pieces gives what the flat text gives, for every range.
TEST(TextPieces, FindsAndReadsAcrossTheSeamAsOnTheFlatText) {
    const std::string text = test::W("<P>абв</p><p>ЖЖ <pre> </P>\r\n<p");
    const std::string needles[] = {"<p", "</p>", test::W("жж"), "<", ">", "\r\n<p", "x", text};
    const Pos n = static_cast<Pos>(text.size());
    for (Pos split = 0; split <= n; ++split) {
        const std::string_view all(text);
        const TextPieces t(all.substr(0, static_cast<size_t>(split)),
                           all.substr(static_cast<size_t>(split)));
        ASSERT_EQ(t.size(), n);
        for (Pos from = -1; from <= n + 1; ++from) {
            for (Pos to = from - 1; to <= n + 1; ++to) {
                for (const std::string& needle : needles) {
                    ASSERT_EQ(t.find(needle, from, to), FindIgnoreCase(text, needle, from, to))
                        << split << " " << from << " " << to << " " << needle;
                    ASSERT_EQ(t.findLast(needle, from, to),
                              FindLastIgnoreCase(text, needle, from, to))
                        << split << " " << from << " " << to << " " << needle;
                }
                if (to >= from) {
                    const Pos a = std::clamp<Pos>(from, 0, n);
                    const Pos b = std::max(a, std::min(to, n));
                    ASSERT_EQ(t.range(from, to - from),
                              text.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)));
                }
            }
            if (from >= 0 && from < n) {
                ASSERT_EQ(t.at(from), text[static_cast<size_t>(from)]);
            }
            ASSERT_EQ(t.startsWithAt(from, "</P>"),
                      from >= 0 && FindIgnoreCase(text, "</p>", from, from) == from);
        }
        EXPECT_EQ(t.at(-1), '\0');
        EXPECT_EQ(t.at(n), '\0');
    }
}

// The last occurrence is the greatest start, found backwards: against a plain scan.
TEST(FindLastIgnoreCase, IsTheGreatestStartOfAllOccurrences) {
    std::mt19937 rng(7);
    const std::string alphabet = test::W("<>pPжЖ/ ");
    for (int round = 0; round < 2000; ++round) {
        std::string hay(rng() % 30, ' ');
        for (char& c : hay) c = alphabet[rng() % alphabet.size()];
        std::string needle(1 + rng() % 3, ' ');
        for (char& c : needle) c = alphabet[rng() % alphabet.size()];
        const Pos from = static_cast<Pos>(rng() % 34) - 2;
        const Pos to = static_cast<Pos>(rng() % 34) - 2;
        Pos expected = -1;
        for (Pos i = std::max<Pos>(from, 0); i <= to; ++i)
            if (FindIgnoreCase(hay, needle, i, i) == i) expected = i;
        ASSERT_EQ(FindLastIgnoreCase(hay, needle, from, to), expected)
            << hay << " " << needle << " " << from << " " << to;
    }
}

}  // namespace
}  // namespace vantorel
