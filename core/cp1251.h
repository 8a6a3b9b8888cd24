// SPDX-License-Identifier: GPL-2.0-or-later
// Windows-1251: the code page of every document, and its boundary with Unicode.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vantorel {

// The upper half of Windows-1251 as Unicode. It is here, not in the source file, so that tables
// made from it can be made at compile time.
namespace cp1251_tables {

// Unicode characters of the bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F.
inline constexpr std::array<char16_t, 64> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// The bytes of U+0080 to U+00FF, -1 where Windows-1251 lacks the character.
inline constexpr auto kLatin1Bytes = [] {
    std::array<short, 128> bytes{};
    for (auto& b : bytes) b = -1;
    for (int i = 0; i < 64; ++i)
        if (kUpperHalf[i] < 0x100) bytes[kUpperHalf[i] - 0x80] = static_cast<short>(0x80 + i);
    return bytes;
}();

}  // namespace cp1251_tables

// The Unicode character of a Windows-1251 byte. The one unassigned code, 0x98, maps to
// U+0098 so that every byte survives a round trip through Unicode.
constexpr char32_t Cp1251ToUnicode(unsigned char byte) {
    if (byte < 0x80) return byte;
    if (byte >= 0xC0) return 0x0410 + (byte - 0xC0);
    return cp1251_tables::kUpperHalf[byte - 0x80];
}

// The Windows-1251 byte of a Unicode character, or -1 when the code page cannot hold it.
constexpr int UnicodeToCp1251(char32_t ch) {
    if (ch < 0x80) return static_cast<int>(ch);
    if (ch >= 0x0410 && ch <= 0x044F) return static_cast<int>(0xC0 + (ch - 0x0410));
    if (ch < 0x100) return cp1251_tables::kLatin1Bytes[ch - 0x80];
    for (int i = 0; i < 64; ++i)
        if (cp1251_tables::kUpperHalf[i] == ch) return 0x80 + i;
    return -1;
}

// The byte with letter case folded to lower case: ASCII letters and the Cyrillic letters of
// Windows-1251 (including the Ukrainian, Belarusian and Serbian ones). Other bytes unchanged.
unsigned char FoldCase(unsigned char byte);

// Decodes the UTF-8 character at s[i] into ch; returns its length, or 0 when the bytes there
// are not a valid, shortest-form UTF-8 character.
size_t DecodeUtf8Char(std::string_view s, size_t i, char32_t& ch);

// Appends the UTF-8 form of the Unicode character ch to out.
void AppendUtf8(std::string& out, char32_t ch);

// Windows-1251 bytes to UTF-8.
std::string Cp1251ToUtf8(std::string_view bytes);

// UTF-8 to Windows-1251. Characters the code page cannot hold become numeric character
// references ("&#8776;"); bytes that are not valid UTF-8 are taken as Windows-1251 bytes,
// so nothing is lost. A leading byte-order mark is kept: callers that read files drop it.
std::string Utf8ToCp1251(std::string_view utf8);

// True when the bytes are valid UTF-8 and hold at least one multi-byte character.
bool IsMultiByteUtf8(std::string_view bytes);

}  // namespace vantorel
