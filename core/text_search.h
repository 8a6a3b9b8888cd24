// SPDX-License-Identifier: GPL-2.0-or-later
// The find bar's plain search over the document as it is held (Windows-1251 bytes, CR LF, in
// one or two pieces): letter case matched or not, whole words or anywhere, forward or back,
// wrapping at the ends. Positions are 0-based document positions; -1 is "not found".
#pragma once

#include <cstddef>
#include <string_view>

#include "core/text.h"
#include "core/text_pieces.h"

namespace vantorel {

struct SearchOptions {
    bool matchCase = false;   // off: letter case ignored as FoldCase does
    bool wholeWords = false;  // on: a match neither follows nor precedes a letter or digit
};

// Yes for a byte that is part of a word: an ASCII letter or digit, "_", a Cyrillic letter.
bool IsWordByte(unsigned char byte);

// The first start in [from, to] of needle in text, as options say; -1 when none.
Pos FindMatch(const TextPieces& text, std::string_view needle, Pos from, Pos to,
              SearchOptions options);
// The last such start; -1 when none.
Pos FindLastMatch(const TextPieces& text, std::string_view needle, Pos from, Pos to,
                  SearchOptions options);

struct FoundMatch {
    Pos start = -1;        // -1: the needle is nowhere in the text
    bool wrapped = false;  // found only after going round the end (or the start)
};

// The find bar's next match: forward, the first start at or after from, else the first of
// the text; backward, the last start before from, else the last of the text.
FoundMatch FindWrapping(const TextPieces& text, std::string_view needle, Pos from, bool backward,
                        SearchOptions options);

// Counts matches that do not overlap, starting at from and looking at starts up to to;
// resume gives where to go on from (past the last match counted, or to + 1).
struct MatchCount {
    size_t count = 0;
    Pos resume = 0;
};
MatchCount CountMatches(const TextPieces& text, std::string_view needle, Pos from, Pos to,
                        SearchOptions options);

}  // namespace vantorel
