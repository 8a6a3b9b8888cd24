// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/text_search.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/cp1251.h"

namespace vantorel {
namespace {

// Searches a two-run text, with letter case and whole words as options. FindMatch and
// FindLastMatch choose a finder, an exact one or the case-ignoring one of TextPieces, and pass
// over hits that standsAlone rejects; FindWrapping and CountMatches are built on them. A range
// limits where a match starts, not where it ends.
const std::array<bool, 256>& wordBytes() {
    static const std::array<bool, 256> table = [] {
        std::array<bool, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char32_t c = Cp1251ToUnicode(static_cast<unsigned char>(b));
            t[static_cast<size_t>(b)] = (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') ||
                                        (c >= U'a' && c <= U'z') || c == U'_' ||
                                        (c >= 0x400 && c <= 0x4FF);
        }
        return t;
    }();
    return table;
}

Pos findExact(std::string_view hay, std::string_view needle, Pos from, Pos to) {
    if (needle.empty() || needle.size() > hay.size()) return -1;
    from = std::max<Pos>(from, 0);
    to = std::min(to, static_cast<Pos>(hay.size() - needle.size()));
    if (from > to) return -1;
    // Cutting hay behind the last allowed match keeps find from scanning the rest: with to 7 and a
    // needle of 3 bytes it sees 10 bytes.
    const size_t at = hay.substr(0, static_cast<size_t>(to) + needle.size())
                          .find(needle, static_cast<size_t>(from));
    return at == std::string_view::npos ? -1 : static_cast<Pos>(at);
}

Pos findLastExact(std::string_view hay, std::string_view needle, Pos from, Pos to) {
    if (needle.empty() || needle.size() > hay.size()) return -1;
    from = std::max<Pos>(from, 0);
    to = std::min(to, static_cast<Pos>(hay.size() - needle.size()));
    if (from > to) return -1;
    // rfind takes only an upper bound, so a hit before from is turned down afterwards.
    const size_t at = hay.rfind(needle, static_cast<size_t>(to));
    return at == std::string_view::npos || static_cast<Pos>(at) < from ? -1 : static_cast<Pos>(at);
}

// The edges of the text count as word ends: "cat" stands alone in "cat, dog" but not in "cats".
bool standsAlone(const TextPieces& t, Pos start, Pos length) {
    const auto& word = wordBytes();
    const auto byteAt = [&](Pos p) { return static_cast<unsigned char>(t.at(p)); };
    if (start > 0 && word[byteAt(start - 1)]) return false;
    return start + length >= t.size() || !word[byteAt(start + length)];
}

}  // namespace

bool IsWordByte(unsigned char byte) { return wordBytes()[byte]; }

Pos FindMatch(const TextPieces& text, std::string_view needle, Pos from, Pos to,
              SearchOptions options) {
    const Pos length = static_cast<Pos>(needle.size());
    while (from <= to) {
        const Pos at = options.matchCase ? text.findWith(findExact, needle, from, to)
                                         : text.find(needle, from, to);
        if (at < 0 || !options.wholeWords || standsAlone(text, at, length)) return at;
        // The search moves on by one byte, not by a whole needle, since the next match may overlap
        // a rejected one: whole-word "a a" in "ba a a" fails at 1 and holds at 3.
        from = at + 1;
    }
    return -1;
}

Pos FindLastMatch(const TextPieces& text, std::string_view needle, Pos from, Pos to,
                  SearchOptions options) {
    const Pos length = static_cast<Pos>(needle.size());
    while (from <= to) {
        const Pos at = options.matchCase ? text.findLastWith(findLastExact, needle, from, to)
                                         : text.findLast(needle, from, to);
        if (at < 0 || !options.wholeWords || standsAlone(text, at, length)) return at;
        to = at - 1;
    }
    return -1;
}

FoundMatch FindWrapping(const TextPieces& text, std::string_view needle, Pos from, bool backward,
                        SearchOptions options) {
    const Pos size = text.size();
    from = std::clamp<Pos>(from, 0, size);
    if (!backward) {
        if (const Pos at = FindMatch(text, needle, from, size, options); at >= 0) return {at};
        // The second part stops at from - 1, so no start is tried twice; the flag is true even
        // when nothing is found.
        return {FindMatch(text, needle, 0, from - 1, options), true};
    }
    if (const Pos at = FindLastMatch(text, needle, 0, from - 1, options); at >= 0) return {at};
    return {FindLastMatch(text, needle, from, size, options), true};
}

MatchCount CountMatches(const TextPieces& text, std::string_view needle, Pos from, Pos to,
                        SearchOptions options) {
    MatchCount c{0, to + 1};
    if (needle.empty()) return c;
    const Pos length = static_cast<Pos>(needle.size());
    while (from <= to) {
        const Pos at = FindMatch(text, needle, from, to, options);
        if (at < 0) break;
        ++c.count;
        // Matches are counted without overlap, so "aa" in "aaaa" counts 2.
        from = at + length;
        // The last match may reach past to: a needle of 2 bytes found at 3 with to 3 makes resume
        // 5, not 4, so a count going on from there does not begin inside it.
        c.resume = std::max(from, to + 1);
    }
    return c;
}

}  // namespace vantorel
