// SPDX-License-Identifier: GPL-2.0-or-later
#include "settings/numeric_entry.h"

namespace vantorel {
namespace {

bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The byte offset where the last character of a non-empty UTF-8 text starts. Bytes that do
// not form a valid sequence count as one character each.
size_t lastCharacterStart(std::string_view text) {
    size_t i = text.size() - 1;
    size_t continuation = 0;
    while (i > 0 && continuation < 3 && isContinuationByte(static_cast<unsigned char>(text[i]))) {
        --i;
        ++continuation;
    }
    const auto lead = static_cast<unsigned char>(text[i]);
    const size_t length = lead < 0x80             ? 1
                          : (lead & 0xE0) == 0xC0 ? 2
                          : (lead & 0xF0) == 0xE0 ? 3
                          : (lead & 0xF8) == 0xF0 ? 4
                                                  : 0;
    if (length == continuation + 1) return i;
    return text.size() - 1;  // a stray byte: one character of its own
}

// Characters in text, counting as lastCharacterStart does; stops counting past limit.
size_t countCharacters(std::string_view text, size_t limit) {
    size_t count = 0;
    while (!text.empty() && count <= limit) {
        text.remove_suffix(text.size() - lastCharacterStart(text));
        ++count;
    }
    return count;
}

}  // namespace

bool FilterNumericEntryOnce(std::string& text) {
    if (text.empty()) return false;
    const size_t last = lastCharacterStart(text);
    if (countCharacters(text, 3) > 3) {
        text.erase(last);
        return true;
    }
    const char c = text[last];
    const bool allowed = text.size() - last == 1 && ((c >= '0' && c <= '9') || c == '-');
    if (allowed) return false;
    text.erase(last);
    return true;
}

std::string NumericEntryFilter(std::string_view text) {
    std::string result(text);
    while (FilterNumericEntryOnce(result)) {
    }
    return result;
}

bool PromptChecksNumbers(std::string_view question) { return question != FontNameQuestion; }

}  // namespace vantorel
