#include "convert/recode.h"

#include <enca.h>

#include <algorithm>

#include "core/cp1251.h"

namespace vantorel {
namespace {

// ---------------------------------------------------------------------------------------
// The letter tables.

// The byte of the letter U+0410 + i in a code page's upper half. A letter missing from the
// table stops the compile: the loop runs off its end in a constant expression.
constexpr unsigned char byteOfLetter(const UpperHalf& half, int i) {
    size_t b = 0;
    while (half[b] != 0x0410 + i) ++b;
    return static_cast<unsigned char>(0x80 + b);
}

constexpr LetterTable lettersOf(const UpperHalf& half) {
    LetterTable letters{};
    for (int i = 0; i < 64; ++i) letters[i] = byteOfLetter(half, i);
    return letters;
}

// The letter tables of the code pages, made from their upper halves, in the order of CodePage.
constexpr auto kLetterTables = [] {
    std::array<LetterTable, std::size(kCyrillicCodePages)> tables{};
    for (const CodePageInfo& row : kCyrillicCodePages)
        tables[static_cast<size_t>(row.id)] = lettersOf(row.upperHalf);
    return tables;
}();

// A whole-byte map made from a letter table, so a conversion is one lookup per byte.
using ByteMap = std::array<unsigned char, 256>;

constexpr ByteMap byteMapOf(const LetterTable& letters) {
    ByteMap to{};
    for (int b = 0; b < 256; ++b) to[b] = static_cast<unsigned char>(b);
    // Walk backwards so that the first equal entry wins, should a table repeat a code.
    for (int i = 63; i >= 0; --i) to[letters[i]] = static_cast<unsigned char>(0xC0 + i);
    return to;
}

// The byte maps of the code pages, in the order of CodePage.
constexpr auto kByteMaps = [] {
    std::array<ByteMap, std::size(kLetterTables)> maps{};
    for (size_t k = 0; k < maps.size(); ++k) maps[k] = byteMapOf(kLetterTables[k]);
    return maps;
}();

// ---------------------------------------------------------------------------------------
// Recognition.

// What recognition calls a code page of the registry.
constexpr TextEncoding encodingOf(CodePage page) {
    switch (page) {
        case CodePage::Dos:
            return TextEncoding::Dos;
        case CodePage::Koi:
            return TextEncoding::Koi;
        case CodePage::Mac:
            return TextEncoding::Mac;
        case CodePage::Iso:
            return TextEncoding::Iso;
    }
    return TextEncoding::Unknown;
}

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
            if (cs == pages_[static_cast<size_t>(row.id)]) return encodingOf(row.id);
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

// The code page whose letters are converted for what was recognised; nothing for Windows-1251,
// ASCII, UTF-8 (converted on reading by its own rule) and the unrecognised.
std::optional<CodePage> convertedPageOf(TextEncoding found) {
    for (const CodePageInfo& row : kCyrillicCodePages)
        if (encodingOf(row.id) == found) return row.id;
    return std::nullopt;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

const LetterTable& LetterTableFor(CodePage source) {
    return kLetterTables[static_cast<size_t>(source)];
}

void RecodeToWindows1251(std::string& text, CodePage source) {
    const ByteMap& to = kByteMaps[static_cast<size_t>(source)];
    for (char& c : text) c = static_cast<char>(to[static_cast<unsigned char>(c)]);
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

std::optional<std::string> DecodedTextBytes(std::string_view bytes, bool recognise) {
    if (IsMultiByteUtf8(bytes)) return Utf8TextToCp1251(bytes);
    if (!recognise) return std::nullopt;
    const auto page = convertedPageOf(RecogniseEncoding(bytes));
    if (!page) return std::nullopt;
    std::string text(bytes);
    RecodeToWindows1251(text, *page);
    return text;
}

void DecodeTextBytes(std::string& bytes, bool recognise) {
    if (IsMultiByteUtf8(bytes))
        bytes = Utf8TextToCp1251(bytes);
    else if (recognise)
        AutoRecode(bytes);
}

}  // namespace vantorel
