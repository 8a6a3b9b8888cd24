// SPDX-License-Identifier: GPL-2.0-or-later
// Fuzz target: any bytes read as a text file, with and without recognising the code page,
// and through each code-page conversion.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "convert/recode.h"
#include "convert/text_files.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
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
