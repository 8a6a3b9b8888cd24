// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/web_addresses.h"

#include <string>

namespace vantorel {
namespace {

constexpr std::string_view kPrefixes[] = {"http://", "https://", "ftp://",
                                          "file://", "mailto:",  "www."};

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

bool startsWithNoCase(std::string_view text, size_t at, std::string_view prefix) {
    if (text.size() - at < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (lower(text[at + i]) != prefix[i]) return false;
    return true;
}

// True when the character that ends just before offset at is a letter or a digit: an address
// starts a word, it does not continue one. Outside ASCII, Latin, Greek and Cyrillic letters
// count; punctuation such as the guillemet does not.
bool followsWordCharacter(std::string_view text, size_t at) {
    const auto last = static_cast<unsigned char>(text[at - 1]);
    if (last < 0x80)
        return (last >= '0' && last <= '9') || (last >= 'a' && last <= 'z') ||
               (last >= 'A' && last <= 'Z');
    size_t begin = at - 1;
    while (begin > 0 && at - begin < 4 && (static_cast<unsigned char>(text[begin]) & 0xC0) == 0x80)
        --begin;
    const auto lead = static_cast<unsigned char>(text[begin]);
    if ((lead & 0xE0) != 0xC0 || at - begin != 2) return false;  // only two-byte letters
    const char32_t ch = ((lead & 0x1F) << 6) | (last & 0x3F);
    return (ch >= 0xC0 && ch <= 0x24F && ch != 0xD7 && ch != 0xF7) || (ch >= 0x370 && ch <= 0x52F);
}

bool endsAddress(unsigned char c) { return c <= ' ' || c == '<' || c == '>' || c == '"'; }

// The length of the prefix that starts an address at this offset, or 0.
size_t prefixAt(std::string_view text, size_t at) {
    if (at > 0 && followsWordCharacter(text, at)) return 0;
    for (const auto prefix : kPrefixes)
        if (startsWithNoCase(text, at, prefix)) return prefix.size();
    return 0;
}

// Trailing punctuation is the sentence's, not the address's.
size_t trimEnd(std::string_view text, size_t begin, size_t end) {
    static constexpr std::string_view kClosingGuillemet = "\xC2\xBB";
    while (end > begin) {
        if (end - begin >= 2 && text.substr(end - 2, 2) == kClosingGuillemet) {
            end -= 2;
            continue;
        }
        const char c = text[end - 1];
        if (std::string_view(".,;:!?)]}'").find(c) == std::string_view::npos) break;
        --end;
    }
    return end;
}

}  // namespace

std::vector<TextRange> FindWebAddresses(std::string_view text) {
    std::vector<TextRange> found;
    size_t i = 0;
    while (i < text.size()) {
        const size_t prefix = prefixAt(text, i);
        if (prefix == 0) {
            ++i;
            continue;
        }
        size_t end = i + prefix;
        while (end < text.size() && !endsAddress(static_cast<unsigned char>(text[end]))) ++end;
        const size_t trimmed = trimEnd(text, i + prefix, end);
        if (trimmed > i + prefix) found.push_back({i, trimmed});
        i = end;
    }
    return found;
}

}  // namespace vantorel
