// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/code_pages.h"

#include "core/cp1251.h"

namespace vantorel {
namespace {

// CodePageInfoFor finds a row by its place.
constexpr bool rowsInTheOrderOfCodePage() {
    // Each id has to equal its row's index, so a row out of step with the enum's values stops the
    // build instead of giving a lookup the wrong table.
    for (size_t i = 0; i < std::size(kCyrillicCodePages); ++i)
        if (kCyrillicCodePages[i].id != static_cast<CodePage>(i)) return false;
    return true;
}
static_assert(rowsInTheOrderOfCodePage());

// Windows-1252, as glibc's iconv converts it; 0 marks a byte it leaves unassigned.
constexpr UpperHalf kCp1252 = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x0000, 0x017D, 0x0000,  // 88
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178,  // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,  // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,  // C8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,  // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,  // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,  // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,  // E8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,  // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,  // F8
};

// Gives the table for bytes 0x80 to 0xFF, or null for a number that has none. Both callers deal
// with 1251 before they call, so they never depend on its answer for that number.
const UpperHalf* upperHalf(int codePage) {
    if (codePage == kCodePage1252) return &kCp1252;
    // The row is taken by reference because the address of its table is returned; a copy would be
    // gone after the loop.
    for (const CodePageInfo& row : kCyrillicCodePages)
        if (row.windowsCodePage == codePage) return &row.upperHalf;
    return nullptr;
}

// Bytes outside A to Z, those above 0x7F included, come back unchanged whatever the locale.
constexpr char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool sameLetters(std::string_view a, std::string_view b) {
    // Equal lengths also keep b[i] in range below.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    return true;
}

// The Cyrillic rows name the registry's code pages in its order.
constexpr bool namesInTheOrderOfCodePage() {
    size_t cyrillic = 0;
    // The counter moves only on Cyrillic rows, so rows of other kinds may stand anywhere between
    // them.
    for (const NamedCodePage& row : kCodePageNames)
        if (row.kind == NamedCodePage::Cyrillic &&
            row.cyrillic != static_cast<CodePage>(cyrillic++))
            return false;
    // Catches registry pages left without a name row at the end, which the loop alone would let
    // through.
    return cyrillic == std::size(kCyrillicCodePages);
}
static_assert(namesInTheOrderOfCodePage());

}  // namespace

const NamedCodePage* CodePageNamed(std::string_view name) {
    // Empty entries are skipped, so an empty name gives null; the first matching row wins.
    for (const NamedCodePage& row : kCodePageNames)
        for (const std::string_view known : row.names)
            if (!known.empty() && sameLetters(name, known)) return &row;
    return nullptr;
}

bool IsKnownCodePage(int codePage) {
    return codePage == kCodePage1251 || upperHalf(codePage) != nullptr;
}

// For 1252, byte 0x80 reads entry 0 and gives 0x20AC, while 0x81 gives 0 as unassigned. An unknown
// code page also gives 0 for the upper half, but ASCII bytes return unchanged before the code page
// is looked at.
char32_t SingleByteToUnicode(int codePage, unsigned char byte) {
    if (byte < 0x80) return byte;
    if (codePage == kCodePage1251) return Cp1251ToUnicode(byte);
    const UpperHalf* half = upperHalf(codePage);
    return half ? (*half)[byte - 0x80] : 0;
}

}  // namespace vantorel
