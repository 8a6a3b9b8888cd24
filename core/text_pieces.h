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
};

// The part of the joined text around the seam where a needle of n bytes (n > 0) could lie
// across it: n - 1 bytes on either side, and the joined position of its first byte.
struct TextSeam {
    std::string bytes;
    Pos start = 0;
};
TextSeam SeamOf(const TextPieces& t, size_t n);

}  // namespace vantorel
