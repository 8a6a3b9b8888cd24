// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/cp1251.h"

#include <array>

namespace vantorel {
namespace {

// Converts text between Windows-1251 and UTF-8, tests bytes for being UTF-8, and folds letter case
// through a table built at compile time. Both readers of UTF-8 pass ASCII bytes directly and hand
// the rest to DecodeUtf8Char, whose result is either the step to the next character or 0 for a
// refusal. The opposite direction looks each upper byte up and lets AppendUtf8 encode it. The
// table is constant and nothing else is shared, so calls may come in any order.
struct FoldTable {
    std::array<unsigned char, 256> lower{};
    constexpr FoldTable() {
        for (int i = 0; i < 256; ++i) lower[i] = static_cast<unsigned char>(i);
        for (int c = 'A'; c <= 'Z'; ++c) lower[c] = static_cast<unsigned char>(c + 32);
        // This range lies 32 below its lower-case partners, as in ASCII: 0xC0 becomes 0xE0. The
        // pairs below have no common distance, so they are listed one by one.
        for (int c = 0xC0; c <= 0xDF; ++c) lower[c] = static_cast<unsigned char>(c + 32);
        // Upper-case letters of the upper half and their lower-case partners.
        constexpr unsigned char pairs[][2] = {
            {0x80, 0x90}, {0x81, 0x83}, {0x8A, 0x9A}, {0x8C, 0x9C}, {0x8D, 0x9D},
            {0x8E, 0x9E}, {0x8F, 0x9F}, {0xA1, 0xA2}, {0xA3, 0xBC}, {0xA5, 0xB4},
            {0xA8, 0xB8}, {0xAA, 0xBA}, {0xAF, 0xBF}, {0xB2, 0xB3}, {0xBD, 0xBE},
        };
        for (const auto& p : pairs) lower[p[0]] = p[1];
    }
};
constexpr FoldTable kFold;

}  // namespace

// The index i must be inside s, as s[i] is read unchecked. After a return of 0, ch may be unset or
// half built and must not be used.
size_t DecodeUtf8Char(std::string_view s, size_t i, char32_t& ch) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    size_t len;
    char32_t min;
    if (b0 < 0x80) {
        ch = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        len = 2, ch = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, ch = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, ch = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    // A character cut off by the end of s is refused before its missing bytes are read.
    if (i + len > s.size()) return 0;
    for (size_t k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + k]);
        if ((b & 0xC0) != 0x80) return 0;
        ch = (ch << 6) | (b & 0x3F);
    }
    // A value below min was written longer than needed: C1 81 decodes to 0x41, under the 0x80 of
    // two-byte forms. Surrogates and values past the last code point are refused too.
    if (ch < min || ch > 0x10FFFF || (ch >= 0xD800 && ch <= 0xDFFF)) return 0;
    return len;
}

// The value is not checked here, so callers must pass a valid code point. U+0416 gives 0xC0 | 0x10
// and 0x80 | 0x16, the bytes D0 96.
void AppendUtf8(std::string& out, char32_t ch) {
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else if (ch < 0x10000) {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (ch >> 18));
        out += static_cast<char>(0x80 | ((ch >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

unsigned char FoldCase(unsigned char byte) { return kFold.lower[byte]; }

std::string Cp1251ToUtf8(std::string_view bytes) {
    std::string out;
    // Two bytes suit Cyrillic; a few characters, such as U+20AC from byte 0x88, take three, and
    // then the string may grow.
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80)
            out += c;
        else
            AppendUtf8(out, Cp1251ToUnicode(b));
    }
    return out;
}

std::string Utf8ToCp1251(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += utf8[i++];
            continue;
        }
        char32_t ch;
        const size_t len = DecodeUtf8Char(utf8, i, ch);
        if (len == 0) {  // not UTF-8: keep the byte as it is
            out += utf8[i++];
            continue;
        }
        i += len;
        const int code = UnicodeToCp1251(ch);
        if (code >= 0) {
            out += static_cast<char>(code);
        } else {
            out += "&#";
            // The number is decimal, so U+2248 is written as 8776, making seven bytes out of
            // three.
            out += std::to_string(static_cast<unsigned long>(ch));
            out += ';';
        }
    }
    return out;
}

bool IsMultiByteUtf8(std::string_view bytes) {
    bool multi = false;
    size_t i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t ch;
        const size_t len = DecodeUtf8Char(bytes, i, ch);
        // One bad sequence decides the answer, even after valid multi-byte characters.
        if (len == 0) return false;
        multi = true;
        i += len;
    }
    return multi;
}

}  // namespace vantorel
