// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/recode.h"

#include <enca.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/cp1251.h"
#include "core/threads.h"

namespace vantorel {
namespace {

// ---------------------------------------------------------------------------------------
// Conversion.

// The tables of the code pages, made at compile time from their upper halves, in the order of
// CodePage.
constexpr auto kRecodeTables = [] {
    std::array<RecodeTable, std::size(kCyrillicCodePages)> tables{};
    for (const CodePageInfo& row : kCyrillicCodePages)
        tables[static_cast<size_t>(row.id)] = RecodeTableOf(row.upperHalf);
    return tables;
}();

// The same tables with one load per byte, for the bytes that stay one byte: the Windows-1251
// byte in the low half, and in the high half how many bytes more the byte becomes.
using ShortTable = std::array<std::uint16_t, 256>;
constexpr auto kShortTables = [] {
    std::array<ShortTable, std::size(kRecodeTables)> tables{};
    for (size_t k = 0; k < tables.size(); ++k)
        for (size_t b = 0; b < 256; ++b) {
            const RecodedByte& to = kRecodeTables[k][b];
            tables[k][b] = static_cast<std::uint16_t>(((to.size - 1u) << 8) |
                                                      static_cast<unsigned char>(to.text[0]));
        }
    return tables;
}();

// Text is converted a block at a time, with one test of whether any byte of the block becomes
// more than one byte; only a block that does is converted byte by byte.
constexpr size_t kBlock = sizeof(std::uint64_t);

// Converts the block at from into to, which may be from; false, leaving to alone, when a byte
// of the block becomes a reference. The block is read and written whole and its bytes put
// together in a register: eight byte stores read back as one would stall.
bool convertBlock(const ShortTable& table, const char* from, char* to) {
    std::uint64_t in;
    std::memcpy(&in, from, kBlock);
    std::uint64_t out = 0;
    unsigned longer = 0;
    for (unsigned k = 0; k < kBlock; ++k) {
        const unsigned byte = table[(in >> (8 * k)) & 0xFF];
        out |= std::uint64_t{byte & 0xFFu} << (8 * k);
        longer |= byte;
    }
    if (longer > 0xFF) return false;
    std::memcpy(to, &out, kBlock);
    return true;
}

// How many bytes more than size the size bytes at from become. A block of which no byte grows
// is passed over after one test.
size_t growthOf(const ShortTable& table, const char* from, size_t size) {
    const auto growth = [&](size_t begin, size_t end) {
        size_t more = 0;
        for (size_t k = begin; k < end; ++k)
            more += table[static_cast<unsigned char>(from[k])] >> 8;
        return more;
    };
    size_t more = 0;
    size_t i = 0;
    for (; i + kBlock <= size; i += kBlock) {
        unsigned longer = 0;
        for (size_t k = i; k < i + kBlock; ++k)
            longer |= table[static_cast<unsigned char>(from[k])];
        if (longer > 0xFF) more += growth(i, i + kBlock);
    }
    return more + growth(i, size);
}

// Writes what one byte becomes at to, and returns the end of it. A reference is copied whole,
// all eight bytes of its entry, so there must be room for them.
char* putByte(const RecodeTable& table, char from, char* to) {
    const RecodedByte& entry = table[static_cast<unsigned char>(from)];
    const size_t size = entry.size;  // read before the store, which might change it
    if (size == 1) {
        *to = entry.text[0];
    } else {
        std::memcpy(to, entry.text.data(), entry.text.size());
    }
    return to + size;
}

// ---------------------------------------------------------------------------------------
// Recognition.

// Enough text for Enca to be sure; the rest of a long file adds nothing but time.
constexpr size_t kSampleBytes = 256 * 1024;

// One Enca analyser per thread: the analyser keeps state between calls, and the batch
// recognises files on several threads at once.
class Analyser {
public:
    Analyser() : enca_(enca_analyser_alloc("ru")) {
        pages_.fill(-1);
        if (!enca_) return;
        // A text file may hold any bytes; never let Enca give up on "garbage" characters
        // that are ordinary punctuation in the Cyrillic code pages.
        enca_set_garbage_test(enca_, 0);
        enca_set_termination_strictness(enca_, 0);
        enca_set_filtering(enca_, 1);
        enca_set_multibyte(enca_, 1);
        enca_set_interpreted_surfaces(enca_, 0);
        for (const CodePageInfo& row : kCyrillicCodePages)
            pages_[static_cast<size_t>(row.id)] = enca_parse_encoding_name(row.encaName).charset;
        win_ = enca_parse_encoding_name("CP1251").charset;
        utf8_ = enca_parse_encoding_name("UTF-8").charset;
        ascii_ = enca_parse_encoding_name("ASCII").charset;
    }
    ~Analyser() {
        if (enca_) enca_analyser_free(enca_);
    }
    Analyser(const Analyser&) = delete;
    Analyser& operator=(const Analyser&) = delete;

    TextEncoding recognise(std::string_view sample) {
        if (!enca_ || sample.empty()) return TextEncoding::Unknown;
        const EncaEncoding e = enca_analyse_const(
            enca_, reinterpret_cast<const unsigned char*>(sample.data()), sample.size());
        const int cs = e.charset;
        if (cs == ENCA_CS_UNKNOWN) return TextEncoding::Unknown;
        if (cs == win_) return TextEncoding::Windows1251;
        for (const CodePageInfo& row : kCyrillicCodePages)
            if (cs == pages_[static_cast<size_t>(row.id)]) return row.id;
        if (cs == utf8_) return TextEncoding::Utf8;
        if (cs == ascii_) return TextEncoding::Ascii;
        return TextEncoding::Unknown;
    }

private:
    EncaAnalyser enca_;
    // Enca's charsets of the registry's code pages, in the order of CodePage.
    std::array<int, std::size(kCyrillicCodePages)> pages_;
    int win_ = -1, utf8_ = -1, ascii_ = -1;
};

bool isAscii(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The first part of text without its zero bytes, which would make Enca take it for binary.
std::string_view sampleOf(std::string_view text, std::string& buffer) {
    text = text.substr(0, std::min(text.size(), kSampleBytes));
    if (text.find('\0') == std::string_view::npos) return text;
    buffer.clear();
    buffer.reserve(text.size());
    for (const char c : text)
        if (c != '\0') buffer += c;
    return buffer;
}

// The code page converted from for what was recognised; nothing for Windows-1251, ASCII, UTF-8
// (converted on reading by its own rule) and the unrecognised.
std::optional<CodePage> convertedPageOf(TextEncoding found) {
    if (found.kind != TextEncoding::CyrillicPage) return std::nullopt;
    return found.page;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

void RecodeToWindows1251(std::string& text, CodePage source) {
    const size_t page = static_cast<size_t>(source);
    const ShortTable& shortTable = kShortTables[page];
    // Through a local pointer: a store through the string itself could change its own fields
    // as far as the compiler knows, and they would be read again for every byte.
    char* const bytes = text.data();
    const size_t size = text.size();
    // In place until the first reference, while the text keeps its length.
    size_t i = 0;
    for (; i < size && shortTable[static_cast<unsigned char>(bytes[i])] <= 0xFF; ++i)
        bytes[i] = static_cast<char>(shortTable[static_cast<unsigned char>(bytes[i])]);
    if (i == size) return;
    // The rest grows: it is sized, then written into a new string of that size, which is what
    // growing in place would cost anyway. The string has room for the spare bytes of a
    // reference's entry at its end.
    const RecodeTable& table = kRecodeTables[page];
    const size_t grown = size + growthOf(shortTable, bytes + i, size - i);
    constexpr size_t kSpare = sizeof(RecodedByte::text);
    std::string out(grown + kSpare, '\0');
    char* to = std::copy_n(bytes, i, out.data());
    for (; i + kBlock <= size; i += kBlock) {
        if (convertBlock(shortTable, bytes + i, to)) {
            to += kBlock;
        } else {
            for (size_t k = i; k < i + kBlock; ++k) to = putByte(table, bytes[k], to);
        }
    }
    for (; i < size; ++i) to = putByte(table, bytes[i], to);
    out.resize(grown);
    text = std::move(out);
}

std::string RecodedToWindows1251(std::string_view text, CodePage source) {
    std::string out(text);
    RecodeToWindows1251(out, source);
    return out;
}

std::string RecodedToUtf8(std::string_view text, CodePage source) {
    const UpperHalf& half = CodePageInfoFor(source).upperHalf;
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            const char32_t ch = half[b - 0x80];
            AppendUtf8(out, ch != 0 ? ch : b);
        }
    }
    return out;
}

TextEncoding RecogniseEncoding(std::string_view text) {
    // Pure ASCII needs no analyser, and Enca's answer for it would change nothing anyway.
    if (isAscii(text.substr(0, std::min(text.size(), kSampleBytes)))) return TextEncoding::Ascii;
    thread_local Analyser analyser;
    thread_local std::string buffer;
    return analyser.recognise(sampleOf(text, buffer));
}

TextEncoding AutoRecode(std::string& text) {
    const TextEncoding found = RecogniseEncoding(text);
    if (const auto page = convertedPageOf(found)) RecodeToWindows1251(text, *page);
    return found;
}

std::string Utf8TextToCp1251(std::string_view bytes) {
    if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
    return Utf8ToCp1251(bytes);
}

std::string Utf8TextToUtf8(std::string_view bytes) {
    bytes = Utf8TextBody(bytes);
    std::string out;
    out.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        char32_t ch = 0;
        const size_t n = DecodeUtf8Char(bytes, i, ch);
        if (n > 0) {
            out.append(bytes.substr(i, n));
            i += n;
        } else {
            AppendUtf8(out, Cp1251ToUnicode(static_cast<unsigned char>(bytes[i++])));
        }
    }
    return out;
}

unsigned DecodingThreads() { return std::min(UsableCpus(), 8u); }

std::string_view Utf8TextBody(std::string_view bytes) {
    return bytes.starts_with(kByteOrderMark) ? bytes.substr(kByteOrderMark.size()) : bytes;
}

bool IsUtf8Text(std::string_view bytes, unsigned threads) {
    // The mark is a multi-byte character itself, and a whole one: the bytes after it are
    // UTF-8 when all of them are.
    const std::string_view body = Utf8TextBody(bytes);
    const Utf8Survey survey = SurveyUtf8(body, threads);
    return survey.valid && (survey.multiByte || body.size() < bytes.size());
}

std::optional<std::string> DecodedTextBytes(std::string_view bytes, bool recognise,
                                            unsigned threads) {
    // One survey decides whether the text is UTF-8 and sizes the decoded parts, which the
    // threads then write in place.
    const std::string_view body = Utf8TextBody(bytes);
    const Utf8Parts parts = SurveyUtf8Parts(body, Utf8Reading::Strict, threads);
    if (parts.survey.valid && (parts.survey.multiByte || body.size() < bytes.size()))
        return DecodeUtf8Parts(body, parts, threads);
    return recognise ? RecognisedTextBytes(bytes) : std::nullopt;
}

std::optional<std::string> RecognisedTextBytes(std::string_view bytes) {
    const auto page = convertedPageOf(RecogniseEncoding(bytes));
    if (!page) return std::nullopt;
    return RecodedToWindows1251(bytes, *page);
}

void DecodeTextBytes(std::string& bytes, bool recognise, unsigned threads) {
    if (std::optional<std::string> decoded = DecodedTextBytes(bytes, false, threads))
        bytes = std::move(*decoded);
    else if (recognise)
        AutoRecode(bytes);
}

}  // namespace vantorel
