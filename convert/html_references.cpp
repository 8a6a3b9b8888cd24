// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/html_references.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>

namespace vantorel {
namespace {

#include "convert/html_references_table.inc"

constexpr char32_t kBeyondUnicode = 0x110000;

// A name's first eight bytes as one number, the first the lowest, zero where it is shorter:
// most names are no longer, and a name is looked up by it.
constexpr std::uint64_t headOf(std::string_view name) {
    std::uint64_t head = 0;
    for (size_t k = 0; k < name.size() && k < 8; ++k)
        head |= std::uint64_t{static_cast<unsigned char>(name[k])} << (8 * k);
    return head;
}

// The names are found by a hash of their head and length in a table of half as many slots
// again as there are names, or more: a slot holds 1 + the index of a name, 0 when it is
// empty; a name whose slot is taken is in the next free one.
constexpr int kSlotBits = 12;
constexpr size_t kSlots = size_t{1} << kSlotBits;
static_assert(std::size(kNamedReferences) * 3 / 2 <= kSlots);

constexpr size_t slotOf(std::uint64_t head, size_t length) {
    return static_cast<size_t>(((head ^ length) * 0x9E3779B97F4A7C15u) >> (64 - kSlotBits));
}

constexpr auto kNameSlots = [] {
    std::array<std::uint16_t, kSlots> slots{};
    for (size_t k = 0; k < std::size(kNamedReferences); ++k) {
        const std::string_view name = kNamedReferences[k].name;
        size_t at = slotOf(headOf(name), name.size());
        while (slots[at] != 0) at = (at + 1) & (kSlots - 1);
        slots[at] = static_cast<std::uint16_t>(k + 1);
    }
    return slots;
}();

constexpr auto kHeads = [] {
    std::array<std::uint64_t, std::size(kNamedReferences)> heads{};
    for (size_t k = 0; k < heads.size(); ++k) heads[k] = headOf(kNamedReferences[k].name);
    return heads;
}();

// The named reference called name, whose head is head.
const NamedReference* find(std::string_view name, std::uint64_t head) {
    for (size_t at = slotOf(head, name.size());; at = (at + 1) & (kSlots - 1)) {
        const size_t k = kNameSlots[at];
        if (k == 0) return nullptr;
        const NamedReference& r = kNamedReferences[k - 1];
        if (kHeads[k - 1] == head && r.name.size() == name.size() &&
            (name.size() <= 8 || r.name.substr(8) == name.substr(8)))
            return &r;
    }
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isAlphanumeric(char c) {
    return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int hexValue(char c) {
    if (isDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// text is what follows "&#".
HtmlReference numericAt(std::string_view text) {
    size_t i = 0;
    const bool hex = i < text.size() && (text[i] == 'x' || text[i] == 'X');
    if (hex) ++i;
    const size_t digits = i;
    char32_t code = 0;  // held at kBeyondUnicode once past it, however many digits follow
    for (; i < text.size(); ++i) {
        const int d = hex ? hexValue(text[i]) : isDigit(text[i]) ? text[i] - '0' : -1;
        if (d < 0) break;
        const char32_t next = code * (hex ? 16u : 10u) + static_cast<char32_t>(d);
        code = std::min(next, kBeyondUnicode);
    }
    if (i == digits || i >= text.size() || text[i] != ';') return {};
    if (code == 0 || code >= kBeyondUnicode || (code >= 0xD800 && code <= 0xDFFF)) return {};
    if (code >= 0x80 && code <= 0x9F) code = kWindows1252Controls[code - 0x80];
    return {i + 2, code, 0};  // "#" and ";" with the digits
}

HtmlReference namedAt(std::string_view text, ReferenceForms forms) {
    // A name is letters and digits; one longer than the longest is no name, but may begin
    // with an old one.
    size_t run = 0;
    std::uint64_t head = 0;  // headOf the run, made as it is read
    for (; run < text.size() && run <= kLongestName && isAlphanumeric(text[run]); ++run)
        if (run < 8) head |= std::uint64_t{static_cast<unsigned char>(text[run])} << (8 * run);
    if (run <= kLongestName && run < text.size() && text[run] == ';') {
        if (const NamedReference* r = find(text.substr(0, run), head))
            return {run + 1, r->first, r->second};
    }
    if (forms == ReferenceForms::AsInText) {
        static_assert(kLongestLegacyName < 8);
        for (size_t k = std::min(run, kLongestLegacyName); k > 0; --k) {
            const std::uint64_t prefix = head & ((std::uint64_t{1} << (8 * k)) - 1);
            const NamedReference* r = find(text.substr(0, k), prefix);
            if (r && r->legacy) return {k, r->first, r->second};
        }
    }
    return {};
}

}  // namespace

std::span<const NamedReference> NamedReferences() { return kNamedReferences; }

const NamedReference* FindNamedReference(std::string_view name) { return find(name, headOf(name)); }

HtmlReference ReadReference(std::string_view afterAmpersand, ReferenceForms forms) {
    if (afterAmpersand.empty()) return {};
    if (afterAmpersand[0] == '#') return numericAt(afterAmpersand.substr(1));
    return namedAt(afterAmpersand, forms);
}

}  // namespace vantorel
