// SPDX-License-Identifier: GPL-2.0-or-later
// A text held as two runs of bytes one after the other, as a gap buffer holds it on either
// side of its gap; a flat text is the first run alone. Positions count from the start of the
// first run. Reads and finds work across the seam without joining the runs.
#pragma once

#include <string>
#include <string_view>

#include "core/text.h"

namespace vantorel {

struct TextPieces {
    std::string_view first;
    std::string_view second;

    TextPieces() = default;
    TextPieces(std::string_view a, std::string_view b) : first(a), second(b) {}
    // A flat text.
    TextPieces(std::string_view text) : first(text) {}    // NOLINT: a flat text is two pieces
    TextPieces(const std::string& text) : first(text) {}  // NOLINT
    TextPieces(const char* text) : first(text) {}         // NOLINT

    Pos size() const { return static_cast<Pos>(first.size() + second.size()); }
    bool empty() const { return first.empty() && second.empty(); }

    // The byte at p; '\0' outside the text.
    char at(Pos p) const;
    // The bytes of [start, start + length), clamped to the text.
    std::string range(Pos start, Pos length) const;
    // Appends the bytes of [start, start + length), clamped, to out.
    void appendRange(Pos start, Pos length, std::string& out) const;
    // Yes when prefix stands at pos, ASCII letter case ignored.
    bool startsWithAt(Pos pos, std::string_view prefix) const;

    // As FindIgnoreCase and FindLastIgnoreCase on the joined text: the first (last) start in
    // [from, to] of t, letter case ignored; -1 when none.
    Pos find(std::string_view t, Pos from, Pos to) const;
    Pos findLast(std::string_view t, Pos from, Pos to) const;

    // The same with another finder of one run: the first (last) start of needle in
    // [from, to] of hay, -1 when none (letter case matched, say).
    using RunFinder = Pos (*)(std::string_view hay, std::string_view needle, Pos from, Pos to);
    Pos findWith(RunFinder inRun, std::string_view t, Pos from, Pos to) const;
    Pos findLastWith(RunFinder inRun, std::string_view t, Pos from, Pos to) const;
};

}  // namespace vantorel
