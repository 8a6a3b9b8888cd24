// SPDX-License-Identifier: GPL-2.0-or-later
// Cyrillic code pages: the four conversions into Windows-1251, and recognising the code page
// of a text that came from outside.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/code_pages.h"
#include "core/cp1251.h"

namespace vantorel {

// What one byte of a source code page becomes in Windows-1251: the byte of the same character,
// or the numeric character reference "&#N;" (N decimal) of a character Windows-1251 lacks.
struct RecodedByte {
    unsigned char size = 0;
    std::array<char, 8> text{};  // "&#65535;" is the longest a char16_t can need

    constexpr std::string_view view() const { return {text.data(), size}; }
};

// Every byte of a code page, indexed by the byte.
using RecodeTable = std::array<RecodedByte, 256>;

// The table of the code page whose upper half is half. Bytes below 0x80 stay as they are, and
// so does a byte the code page leaves unassigned: nothing in the text is lost.
constexpr RecodeTable RecodeTableOf(const UpperHalf& half) {
    RecodeTable table{};
    for (int b = 0; b < 256; ++b) {
        RecodedByte& to = table[b];
        const char32_t ch = b < 0x80 ? static_cast<char32_t>(b) : half[b - 0x80];
        const int code = ch == 0 ? b : UnicodeToCp1251(ch);
        if (code >= 0) {
            to.text[0] = static_cast<char>(code);
            to.size = 1;
            continue;
        }
        char digits[5];
        int count = 0;
        for (char32_t n = ch; n != 0; n /= 10) digits[count++] = static_cast<char>('0' + n % 10);
        to.text[to.size++] = '&';
        to.text[to.size++] = '#';
        while (count > 0) to.text[to.size++] = digits[--count];
        to.text[to.size++] = ';';
    }
    return table;
}

// Converts text from source to Windows-1251, in place. Every character both code pages have
// becomes its Windows-1251 byte; one Windows-1251 lacks becomes "&#N;", so the text may grow.
void RecodeToWindows1251(std::string& text, CodePage source);

// The same for text that cannot be changed in place.
std::string RecodedToWindows1251(std::string_view text, CodePage source);

// Converts text from source to UTF-8: every byte becomes its character (a byte the code page
// leaves unassigned, the character of its own number, so nothing is lost). Line ends and
// zero bytes stay as they are.
std::string RecodedToUtf8(std::string_view text, CodePage source);

// What a text's bytes were recognised as: a code page of the registry, which AutoRecode
// converts from, or one of the kinds the reading rule leaves or treats on its own.
struct TextEncoding {
    enum Kind { Unknown, Ascii, Windows1251, Utf8, CyrillicPage };
    Kind kind = Unknown;
    CodePage page = {};  // which, when kind is CyrillicPage

    constexpr TextEncoding(Kind k = Unknown) : kind(k) {}
    constexpr TextEncoding(CodePage p) : kind(CyrillicPage), page(p) {}
    friend constexpr bool operator==(const TextEncoding&, const TextEncoding&) = default;
};

// Recognises the code page of Russian text with Enca. Zero bytes are ignored in the sample;
// only the first part of a long text is looked at.
TextEncoding RecogniseEncoding(std::string_view text);

// Recognises text's code page and, for CP866, KOI8-R, Macintosh Cyrillic or ISO-8859-5,
// converts it to Windows-1251. Windows-1251, plain ASCII, UTF-8 and anything not recognised
// stay as they are. Returns what was recognised.
TextEncoding AutoRecode(std::string& text);

// Text bytes as they are read from a file, made Windows-1251: valid UTF-8 holding multi-byte
// characters is converted whatever recognise says (a leading byte-order mark dropped,
// characters Windows-1251 cannot hold written as "&#N;"); otherwise, when recognise is on,
// AutoRecode. Line ends and zero bytes are left as they are. A long text's UTF-8 is checked
// and decoded by up to threads threads.
void DecodeTextBytes(std::string& bytes, bool recognise, unsigned threads = 1);

// The same for bytes that cannot be changed in place: the Windows-1251 bytes, or nothing
// when the bytes stay as they are.
std::optional<std::string> DecodedTextBytes(std::string_view bytes, bool recognise,
                                            unsigned threads = 1);

// Whether DecodeTextBytes reads text bytes as UTF-8: valid UTF-8 holding a multi-byte
// character (a byte-order mark is one), looked through by up to threads threads.
bool IsUtf8Text(std::string_view bytes, unsigned threads = 1);

// How many threads a conversion takes when not told (the window's reading of a long file,
// html and text without -j): as many as the process has CPUs, eight at most.
unsigned DecodingThreads();

// Such a text's bytes without its byte-order mark, which reading drops.
std::string_view Utf8TextBody(std::string_view bytes);

// What DecodedTextBytes gives bytes that IsUtf8Text does not take, when recognise is on: the
// text converted from the code page recognised, or nothing when it stays as it is.
std::optional<std::string> RecognisedTextBytes(std::string_view bytes);

// UTF-8 text made sure UTF-8: a leading byte-order mark dropped, the characters as they are,
// and bytes that are not UTF-8 taken as Windows-1251 bytes, as Utf8TextToCp1251 takes them.
std::string Utf8TextToUtf8(std::string_view bytes);

// UTF-8 to Windows-1251 as a text file is read: a leading byte-order mark dropped, characters
// Windows-1251 cannot hold as "&#N;", bytes that are not UTF-8 kept.
std::string Utf8TextToCp1251(std::string_view bytes);

}  // namespace vantorel
