// SPDX-License-Identifier: GPL-2.0-or-later
// Windows-1251: the code page of every document, and its boundary with Unicode.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

// Writes the UTF-8 of Windows-1251 bytes to out, which has room for three bytes for each, up
// to the first byte that is stop: returns how many bytes it encoded, and in written how many
// it wrote. ASCII and the letters А to я go sixteen at a time where SSSE3 is at hand.
size_t EncodeCp1251Until(std::string_view bytes, char stop, char* out, size_t& written);

// UTF-8 to Windows-1251. Characters the code page cannot hold become numeric character
// references ("&#8776;"); bytes that are not valid UTF-8 are taken as Windows-1251 bytes,
// so nothing is lost. A leading byte-order mark is kept: callers that read files drop it.
std::string Utf8ToCp1251(std::string_view utf8);

// True when the bytes are valid UTF-8 and hold at least one multi-byte character.
bool IsMultiByteUtf8(std::string_view bytes);

// ---------------------------------------------------------------------------------------
// UTF-8 read in one pass that checks and decodes together. ASCII and the two-byte Russian
// letters go sixteen bytes at a time where SSE2 is at hand (thirty-two where the processor
// has AVX2, sixty-four where it has AVX-512 with VBMI2); any other character goes one at a
// time, as DecodeUtf8Char reads it.

// What a survey of UTF-8 bytes found.
struct Utf8Survey {
    bool valid = true;       // every byte belongs to a valid, shortest-form character
    bool multiByte = false;  // some character has two bytes or more
    size_t decoded = 0;      // the length Utf8ToCp1251 gives the characters surveyed
};

// Surveys the characters that begin in bytes[from, to), from being where one begins: one
// that begins before to is read whole, also past to. Adds what it finds to survey and
// returns where the last of them ends (to, or up to three bytes past it); at a byte that is
// not UTF-8 it stops there, with survey.valid false.
size_t SurveyUtf8Range(std::string_view bytes, size_t from, size_t to, Utf8Survey& survey);

// SurveyUtf8Range that also counts the decoded bytes by blocks of 2^shift bytes, the first
// at blocksFrom (at or before from): counts[k] gains those of the characters that begin in
// block k.
size_t SurveyUtf8Blocks(std::string_view bytes, size_t from, size_t to, size_t blocksFrom,
                        unsigned shift, std::uint16_t* counts, Utf8Survey& survey);

// The survey of all of bytes (valid, multiByte, and decoded when valid), shared among up to
// threads threads when bytes are long.
Utf8Survey SurveyUtf8(std::string_view bytes, unsigned threads = 1);

// How much DecodeUtf8 read and wrote.
struct Utf8Decoding {
    size_t read = 0;
    size_t written = 0;
    size_t references = 0;  // characters written as "&#N;"
};

// The room DecodeUtf8 keeps free at the end of its output: it writes a block of sixteen
// bytes, or one character, only where so much room is left.
inline constexpr size_t kDecodeSlack = 32;

// Decodes utf8, which begins where a character begins, into the room bytes at out, as
// Utf8ToCp1251 does (a byte that is not UTF-8 is kept as it is; one that begins a
// character cut off by the end of utf8 too). Stops at the end of utf8 or where fewer than
// kDecodeSlack bytes of room are left; a later call goes on from utf8.substr(read). When the
// bytes go on after utf8, readable says how many from its start may be read, so that its last
// bytes too are read sixteen at a time.
Utf8Decoding DecodeUtf8(std::string_view utf8, char* out, size_t room, size_t readable = 0);

// Appends the Windows-1251 text of utf8 (Utf8ToCp1251) to out.
void AppendUtf8AsCp1251(std::string_view utf8, std::string& out);

// Windows-1251 text decoded from UTF-8 a part at a time, in room that is kept from one use to
// the next and not filled with zeros first: the decoding buffer of a thread that converts a
// long text a chunk at a time.
class DecodedUtf8 {
public:
    void clear() { size_ = 0; }
    // Decodes utf8, which begins where a character begins, onto the end (Utf8ToCp1251).
    void append(std::string_view utf8);
    std::string_view view() const { return {data_.get(), size_}; }
    size_t size() const { return size_; }

private:
    void grow(size_t capacity);

    std::unique_ptr<char[]> data_;
    size_t capacity_ = 0, size_ = 0;
};

// UTF-8 bytes surveyed in parts, so that threads can decode each part straight into its place:
// parts begin where characters begin, and each knows where its text begins once decoded.
struct Utf8Parts {
    std::vector<size_t> starts;   // of each part in the bytes, then the bytes' length
    std::vector<size_t> decoded;  // of each part's text in the decoded text, then its length
    Utf8Survey survey;            // of all of the bytes
};

// Surveys bytes in parts of about part bytes on up to threads threads. Strict: the survey
// stops at the first byte that is not UTF-8, and decoded counts only when survey.valid.
// Lenient: such a byte counts as the one byte Utf8ToCp1251 keeps, and decoded always counts.
enum class Utf8Reading { Strict, Lenient };
Utf8Parts SurveyUtf8Parts(std::string_view bytes, Utf8Reading reading, unsigned threads,
                          size_t part = size_t{4} << 20);

// Utf8ToCp1251(bytes) made by up to threads threads from a survey of the same bytes (valid,
// or lenient).
std::string DecodeUtf8Parts(std::string_view bytes, const Utf8Parts& parts, unsigned threads);

namespace cp1251_detail {

// The ways the decoder can go: a character at a time, sixteen bytes at a time with SSE2, with
// SSSE3's shuffle besides to pack them, thirty-two at a time with AVX2, and sixty-four at a
// time with AVX-512's compress (VBMI2). DecodeUtf8 and the surveys take the best that the
// build and the processor have; each gives the same.
enum class DecodePath { Portable, Sse2, Shuffle, Wide, Compress };
bool HasDecodePath(DecodePath path);
Utf8Decoding DecodeUtf8On(DecodePath path, std::string_view utf8, char* out, size_t room,
                          size_t readable = 0);
// SurveyUtf8Range the way path says (Shuffle and Wide survey as Sse2).
size_t SurveyUtf8RangeOn(DecodePath path, std::string_view bytes, size_t from, size_t to,
                         Utf8Survey& survey);

}  // namespace cp1251_detail

}  // namespace vantorel
