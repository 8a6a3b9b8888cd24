// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/links.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "core/cp1251.h"
#include "core/find.h"

namespace vantorel {
namespace {

constexpr std::string_view kLinkOpen = "<a href=\"";
constexpr std::string_view kLinkMiddle = "\">";
constexpr std::string_view kLinkClose = "</a>";
constexpr size_t kLinkExtra = kLinkOpen.size() + kLinkMiddle.size() + kLinkClose.size();

// 0-based index just after the address that starts at a with a prefix of prefixLength: the
// first blank or "<" from a + 9 on, or the end of the text, and sooner as
// AddressEndAtReference and LinkedAddressLength say.
size_t addressEnd(std::string_view text, size_t a, size_t prefixLength) {
    size_t end = text.size();
    for (size_t i = a + kAddressEndSearchOffset; i < text.size(); ++i) {
        if (text[i] == ' ' || text[i] == '<') {
            end = i;
            break;
        }
    }
    std::string_view address = text.substr(a, end - a);
    address = address.substr(0, AddressEndAtReference(address));
    return a + LinkedAddressLength(address, prefixLength);
}

// Sentence punctuation and closing quotes that end an address without being part of it.
bool endsSentenceAfterAddress(unsigned char c) {
    switch (c) {
        case '.':
        case ',':
        case ';':
        case ':':
        case '!':
        case '?':
        case '"':
        case '\'':
        case 0xBB:  // »
        case 0x93:  // “
        case 0x94:  // ”
        case 0x92:  // ’
            return true;
        default:
            return false;
    }
}

bool startsWithFolded(std::string_view text, size_t at, std::string_view prefix) {
    if (at + prefix.size() > text.size()) return false;
    for (size_t k = 0; k < prefix.size(); ++k)
        if (FoldCase(static_cast<unsigned char>(text[at + k])) !=
            FoldCase(static_cast<unsigned char>(prefix[k])))
            return false;
    return true;
}

// 0-based position of the first prefix (letter case ignored) that starts at from or later;
// -1 when none. Every prefix the links look for holds a ":", which is rare in text, so the
// search jumps from one ":" to the next.
Pos findPrefix(std::string_view text, std::string_view prefix, Pos from) {
    if (from < 0) from = 0;
    const size_t colon = prefix.find(':');
    if (colon == std::string_view::npos)
        return FindIgnoreCase(text, prefix, from, static_cast<Pos>(text.size()) - 1);
    const char* const base = text.data();
    const char* const end = base + text.size();
    for (const char* p = base + std::min(text.size(), static_cast<size_t>(from) + colon); p < end;
         ++p) {
        p = static_cast<const char*>(std::memchr(p, ':', static_cast<size_t>(end - p)));
        if (!p) break;
        const size_t at = static_cast<size_t>(p - base) - colon;
        if (startsWithFolded(text, at, prefix)) return static_cast<Pos>(at);
    }
    return -1;
}

// The addresses to link, as half-open [begin, end) byte ranges in the text as it stands.
// Each search after the first begins where the address before it ended, which is right
// after its link in the rewritten text.
std::vector<std::pair<size_t, size_t>> findAddresses(std::string_view text, std::string_view prefix,
                                                     Pos start) {
    std::vector<std::pair<size_t, size_t>> found;
    for (Pos from = start;;) {
        const Pos a = findPrefix(text, prefix, from);
        if (a < 0) break;
        const size_t end = addressEnd(text, static_cast<size_t>(a), prefix.size());
        // An address at the very first character is never linked; the search goes on after
        // it as after a link, so the addresses that follow are still found.
        if (a > 0) found.emplace_back(static_cast<size_t>(a), end);
        from = static_cast<Pos>(end);
    }
    return found;
}

// Links every address in place; returns the position just after the last link made, 0 when
// there was none.
size_t linkAddresses(std::string& text, std::string_view prefix, Pos start) {
    const auto found = findAddresses(text, prefix, start);
    if (found.empty()) return 0;
    size_t grown = text.size();
    for (const auto& [begin, end] : found) grown += (end - begin) + kLinkExtra;

    // Rewrite from the back: every piece moves up by the growth of the links before it, so
    // nothing is overwritten before it has been moved.
    size_t src = text.size();
    const size_t growth = grown - src;
    text.resize(grown);
    char* const d = text.data();
    size_t dst = grown;
    const auto put = [&](const char* from, size_t n) {
        dst -= n;
        std::memmove(d + dst, from, n);
    };
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        const auto [begin, end] = *it;
        put(d + end, src - end);
        put(kLinkClose.data(), kLinkClose.size());
        put(d + begin, end - begin);
        put(kLinkMiddle.data(), kLinkMiddle.size());
        put(d + begin, end - begin);
        put(kLinkOpen.data(), kLinkOpen.size());
        src = begin;
    }
    return found.back().second + growth;
}

}  // namespace

size_t AddressEndAtReference(std::string_view address) {
    for (size_t i = address.find('&', kAddressEndSearchOffset); i != std::string_view::npos;
         i = address.find('&', i + 1)) {
        const std::string_view rest = address.substr(i);
        if (rest.starts_with("&lt;") || rest.starts_with("&gt;")) return i;
    }
    return address.size();
}

size_t LinkedAddressLength(std::string_view address, size_t prefixLength) {
    size_t n = address.size();
    while (n > prefixLength) {
        const auto c = static_cast<unsigned char>(address[n - 1]);
        const bool unmatchedBracket =
            c == ')' && address.substr(0, n - 1).find('(') == std::string_view::npos;
        if (!endsSentenceAfterAddress(c) && !unmatchedBracket) break;
        --n;
    }
    return n;
}

std::string LinkFor(std::string_view address) {
    std::string link;
    link.reserve(2 * address.size() + kLinkExtra);
    link.append(kLinkOpen);
    link.append(address);
    link.append(kLinkMiddle);
    link.append(address);
    link.append(kLinkClose);
    return link;
}

Pos MarkUpLinksInPlace(std::string& text, std::string_view prefix, Pos start) {
    return static_cast<Pos>(linkAddresses(text, prefix, start));
}

std::string MarkUpLinksInText(std::string_view text, std::string_view prefix, Pos start) {
    std::string out(text);
    MarkUpLinksInPlace(out, prefix, start);
    return out;
}

}  // namespace vantorel
