// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target: any bytes read as a text file, with and without recognising the code page,
// and through each code-page conversion. The UTF-8 decoder, on each of its paths, in parts
// on threads and from any place, reads as DecodeUtf8Char read a character at a time.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "convert/recode.h"
#include "convert/text_files.h"
#include "core/cp1251.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// The text of utf8 read a character at a time, a byte kept where no character begins, and
// whether every byte was in one and one had several.
struct OneAtATime {
    std::string text;
    bool valid = true, multiByte = false;
};

OneAtATime readOneAtATime(std::string_view utf8) {
    OneAtATime r;
    for (size_t i = 0; i < utf8.size();) {
        char32_t ch = 0;
        const size_t length = vantorel::DecodeUtf8Char(utf8, i, ch);
        if (length == 0) {
            r.valid = false;
            r.text += utf8[i++];
            continue;
        }
        r.multiByte |= length > 1;
        const int code = vantorel::UnicodeToCp1251(ch);
        r.text += code >= 0 ? std::string(1, static_cast<char>(code))
                            : "&#" + std::to_string(static_cast<unsigned long>(ch)) + ";";
        i += length;
    }
    return r;
}

void checkDecoder(std::string_view bytes) {
    using namespace vantorel;
    using cp1251_detail::DecodePath;
    const OneAtATime expected = readOneAtATime(bytes);
    check(Utf8ToCp1251(bytes) == expected.text);
    check(IsMultiByteUtf8(bytes) == (expected.valid && expected.multiByte));
    for (const DecodePath path : {DecodePath::Portable, DecodePath::Sse2, DecodePath::Shuffle,
                                  DecodePath::Wide, DecodePath::Compress}) {
        if (!cp1251_detail::HasDecodePath(path)) continue;
        std::string out(4 * bytes.size() + kDecodeSlack, '\0');
        // The start of the bytes, the rest there to be read past its end.
        const size_t cut = bytes.size() - bytes.size() / 3;
        const Utf8Decoding d = cp1251_detail::DecodeUtf8On(path, bytes.substr(0, cut), out.data(),
                                                           out.size(), bytes.size());
        check(d.read == cut);
        check(out.substr(0, d.written) == readOneAtATime(bytes.substr(0, cut)).text);
        Utf8Survey survey;
        check(cp1251_detail::SurveyUtf8RangeOn(path, bytes, 0, bytes.size(), survey) <=
              bytes.size());
        check(survey.valid == expected.valid);
        check(!survey.valid || survey.decoded == expected.text.size());
    }
    for (const Utf8Reading reading : {Utf8Reading::Strict, Utf8Reading::Lenient}) {
        const Utf8Parts parts = SurveyUtf8Parts(bytes, reading, 3, 64 + bytes.size() % 50);
        check(parts.survey.valid == expected.valid);
        if (reading == Utf8Reading::Lenient || expected.valid)
            check(DecodeUtf8Parts(bytes, parts, 3) == expected.text);
    }
}

// Every line break of a read text is CR LF, and a non-empty text ends with one.
bool linesAreCrLf(const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n')) return false;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
    }
    return text.empty() || text.ends_with("\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    // The first byte chooses whether the code page is recognised.
    const bool recognise = (data[0] & 1) != 0;
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    const std::string text = vantorel::TextFromFileBytes(bytes, recognise);
    check(linesAreCrLf(text));
    // Only an empty file, or one holding nothing but a byte-order mark, reads as empty.
    check(text.empty() == (bytes.empty() || bytes == "\xEF\xBB\xBF"));
    check(std::count(text.begin(), text.end(), '\0') ==
          std::count(bytes.begin(), bytes.end(), '\0'));

    std::string decoded = bytes;
    vantorel::DecodeTextBytes(decoded, recognise);
    check(vantorel::DecodedTextBytes(bytes, recognise).value_or(bytes) == decoded);
    check(vantorel::DecodedTextBytes(bytes, recognise, 3).value_or(bytes) == decoded);
    check(vantorel::TextFromFileBytes(bytes, recognise, 3) == text);
    checkDecoder(bytes);

    std::string recoded = bytes;
    vantorel::AutoRecode(recoded);
    check(recoded.size() >= bytes.size());
    for (const vantorel::CodePageInfo& row : vantorel::CyrillicCodePages()) {
        std::string converted = bytes;
        vantorel::RecodeToWindows1251(converted, row.id);
        check(vantorel::RecodedToWindows1251(bytes, row.id) == converted);
        // The text, grown in place, is what each byte converts to, one after another.
        std::string byByte;
        for (const char c : bytes)
            byByte += vantorel::RecodedToWindows1251(std::string_view(&c, 1), row.id);
        check(converted == byByte);
    }
    return 0;
}
