// SPDX-License-Identifier: GPL-2.0-or-later
// Text primitives over Windows-1251 byte strings.
//
// Positions here are 1-based text positions, as the commands count inside a text they hold;
// -1 means "not found". All comparisons are exact and case-sensitive.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vantorel {

// A position or a length in a document: a byte offset (a line break counts two).
using Pos = std::int64_t;

// The program-wide line break.
inline constexpr std::string_view LineBreak = "\r\n";

// 1-based position of the first t in s; -1 when absent. An empty t is found at 1.
inline Pos TextPos(std::string_view s, std::string_view t) {
    const auto i = s.find(t);
    return i == std::string_view::npos ? -1 : static_cast<Pos>(i) + 1;
}

// 1-based position of the first ch in s; -1 when absent.
inline Pos CharPos(std::string_view s, char ch) {
    const auto i = s.find(ch);
    return i == std::string_view::npos ? -1 : static_cast<Pos>(i) + 1;
}

// The characters of s from 1-based position i on; i below 1 counts as 1.
inline std::string_view TailFrom(std::string_view s, Pos i) {
    if (i < 1) i = 1;
    if (i > static_cast<Pos>(s.size())) return {};
    return s.substr(static_cast<size_t>(i - 1));
}

// The first n characters of s, clamped to [0, size].
inline std::string_view LeftPart(std::string_view s, Pos n) {
    if (n <= 0) return {};
    if (n >= static_cast<Pos>(s.size())) return s;
    return s.substr(0, static_cast<size_t>(n));
}

// s without its last n characters, clamped to [0, size].
inline std::string_view DropTail(std::string_view s, Pos n) {
    if (n <= 0) return s;
    if (n >= static_cast<Pos>(s.size())) return {};
    return s.substr(0, s.size() - static_cast<size_t>(n));
}

}  // namespace vantorel
