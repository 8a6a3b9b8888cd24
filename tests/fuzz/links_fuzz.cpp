// SPDX-License-Identifier: GPL-2.0-or-later
// The link pass on any bytes, against a plain rendering of its rule that walks the page a
// byte at a time: a "<" and a letter, "/" or "!" opens a tag up to the next ">", "<a" and a
// blank or ">" a link up to "</a" and a blank or ">"; elsewhere an address may begin at each
// byte, its end found and its punctuation dropped as the rule says, and the walk goes on after
// it. Also checks that the pass over a stream cut into pieces makes the same page, that the
// pass over its own page changes nothing, and that on a text without "<" it links what
// FindLinkableAddresses finds. The first byte picks the start position (its low five bits)
// and the size of the stream's buffer; the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "convert/links.h"
#include "core/cp1251.h"

namespace {

using vantorel::FoldCase;

void check(bool ok) {
    if (!ok) std::abort();
}

unsigned char byteAt(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

bool startsFolded(std::string_view s, size_t at, std::string_view prefix) {
    if (s.size() - at < prefix.size()) return false;
    for (size_t k = 0; k < prefix.size(); ++k)
        if (FoldCase(byteAt(s, at + k)) != static_cast<unsigned char>(prefix[k])) return false;
    return true;
}

bool asciiLetterOrDigit(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool letterOrDigit(unsigned char c) {
    if (asciiLetterOrDigit(c)) return true;
    if (c < 0x80) return false;
    if (c >= 0xC0 || FoldCase(c) != c) return true;
    for (int u = 0x80; u < 0x100; ++u)
        if (u != c && FoldCase(static_cast<unsigned char>(u)) == c) return true;
    return false;
}
bool host(unsigned char c) { return asciiLetterOrDigit(c) || c == '.' || c == '-'; }
bool name(unsigned char c) { return host(c) || c == '_' || c == '%' || c == '+'; }
bool space(unsigned char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

struct Address {
    size_t end;
    std::string_view target;
};

// The e-mail address whose "@" is at at, as [begin, end).
std::optional<std::pair<size_t, size_t>> email(std::string_view t, size_t at, size_t start) {
    size_t begin = at;
    while (begin > start && name(byteAt(t, begin - 1))) --begin;
    if (at - begin > 64) return std::nullopt;
    if (begin > start && (t[begin - 1] == '@' || letterOrDigit(byteAt(t, begin - 1))))
        return std::nullopt;
    while (begin < at && t[begin] == '.') ++begin;
    const std::string_view local = t.substr(begin, at - begin);
    if (local.empty() || local.back() == '.' || local.find("..") != std::string_view::npos)
        return std::nullopt;
    size_t end = at + 1;
    while (end < t.size() && host(byteAt(t, end))) ++end;
    if (end - at - 1 > 255) return std::nullopt;
    // A prefix right after the host is an address of its own.
    bool prefixAfter = false;
    for (const std::string_view prefix : {"http://", "https://", "ftp://", "mailto:"}) {
        const size_t n = prefix.find(':');
        if (end - at - 1 >= n && startsFolded(t, end - n, prefix)) {
            end -= n;
            prefixAfter = true;
            break;
        }
    }
    if (end < t.size() && !prefixAfter) {
        const unsigned char next = byteAt(t, end);
        if (next == '@' || name(next) || letterOrDigit(next)) return std::nullopt;
    }
    while (end > at + 1 && (t[end - 1] == '.' || t[end - 1] == '-')) --end;
    std::vector<std::string_view> labels;
    for (size_t from = at + 1;;) {
        const size_t dot = t.find('.', from);
        const size_t stop = dot == std::string_view::npos || dot >= end ? end : dot;
        labels.push_back(t.substr(from, stop - from));
        if (stop == end) break;
        from = stop + 1;
    }
    if (labels.size() < 2) return std::nullopt;
    for (const std::string_view label : labels)
        if (label.empty() || label.front() == '-' || label.back() == '-') return std::nullopt;
    const std::string_view last = labels.back();
    if (last.size() < 2 || !asciiLetterOrDigit(byteAt(last, 0)) ||
        (last[0] >= '0' && last[0] <= '9'))
        return std::nullopt;
    return std::pair{begin, end};
}

// The end of an address of a prefix of prefixLength at a, its end looked for from a + offset.
size_t addressEnd(std::string_view t, size_t a, size_t offset, size_t prefixLength) {
    size_t end = t.size();
    for (size_t i = a + offset; i < t.size(); ++i)
        if (t[i] == ' ' || t[i] == '<') {
            end = i;
            break;
        }
    for (const char* reference : {"&lt;", "&gt;"}) {
        const size_t r = t.find(reference, a + offset);
        if (r != std::string_view::npos && r + 4 <= end) end = std::min(end, r);
    }
    const std::string_view dropped = ".,;:!?\"'\x85\xBB\x93\x94\x92";
    while (end - a > prefixLength) {
        const char c = t[end - 1];
        const bool bracket = c == ')' && t.substr(a, end - 1 - a).find('(') == std::string::npos;
        if (dropped.find(c) == std::string_view::npos && !bracket) break;
        --end;
    }
    return end;
}

// The address that begins at i, if one does.
std::optional<Address> addressAt(std::string_view t, size_t i, size_t start) {
    for (const std::string_view prefix : {"http://", "https://", "ftp://", "mailto:"})
        if (startsFolded(t, i, prefix)) return Address{addressEnd(t, i, 9, prefix.size()), ""};
    size_t run = i;
    while (run < t.size() && name(byteAt(t, run)) && run - i <= 64) ++run;
    if (run < t.size() && t[run] == '@')
        if (const auto e = email(t, run, start); e && e->first == i)
            return Address{e->second, "mailto:"};
    if (startsFolded(t, i, "www.")) {
        const unsigned char before = i > start ? byteAt(t, i - 1) : ' ';
        if (letterOrDigit(before) || name(before) || before == '@' || before == '/')
            return std::nullopt;
        const size_t end = addressEnd(t, i, 4, 4);
        if (end > i + 4) return Address{end, "http://"};
    }
    return std::nullopt;
}

// The page the rule makes of t; found gets the ranges of the addresses, the one at the first
// byte (left as it is) too.
std::string reference(std::string_view t, vantorel::Pos startPos,
                      std::vector<vantorel::TextRange>& found) {
    const size_t start =
        std::min(t.size(), static_cast<size_t>(std::max<vantorel::Pos>(startPos, 0)));
    std::string out(t.substr(0, start));
    enum { Text, Tag, AnchorTag, Anchor } mode = Text;
    for (size_t i = start; i < t.size();) {
        const char c = t[i];
        if (mode == Text) {
            if (c == '<' && i + 1 < t.size() && vantorel::StartsTag(t[i + 1])) {
                const bool anchor =
                    FoldCase(byteAt(t, i + 1)) == 'a' &&
                    (i + 2 == t.size() || space(byteAt(t, i + 2)) || t[i + 2] == '>');
                mode = anchor ? AnchorTag : Tag;
            } else if (const auto a = addressAt(t, i, start)) {
                const std::string_view text = t.substr(i, a->end - i);
                found.push_back({i, a->end});
                out += i > 0 ? vantorel::LinkFor(text, a->target) : std::string(text);
                i = a->end;
                continue;
            }
        } else if (mode == Anchor) {
            if (c == '<' && i + 3 < t.size() && t[i + 1] == '/' &&
                FoldCase(byteAt(t, i + 2)) == 'a' && (space(byteAt(t, i + 3)) || t[i + 3] == '>'))
                mode = Tag;
        } else if (c == '>') {
            mode = mode == AnchorTag ? Anchor : Text;
        }
        out += c;
        ++i;
    }
    return out;
}

class Collector final : public vantorel::PageSink {
public:
    void write(std::string_view piece) override {
        check(!piece.empty());
        page.append(piece);
    }
    std::string page;
};

// The page streamed from start on in pieces whose sizes the text's own bytes pick.
std::string streamed(std::string_view t, size_t start, size_t capacity) {
    Collector c;
    c.page.assign(t.substr(0, start));
    vantorel::LinkingSink links(c, capacity, start == 0);
    for (size_t at = start, k = 0; at < t.size(); ++k) {
        const size_t n = std::min(t.size() - at, size_t{1} + byteAt(t, k % t.size()) % 17);
        links.write(t.substr(at, n));
        at += n;
    }
    links.finish();
    return c.page;
}

bool tagNearPrefix(std::string_view page) {
    for (size_t colon = page.find(':'); colon != std::string_view::npos;
         colon = page.find(':', colon + 1))
        if (page.substr(colon, 9).find('<') != std::string_view::npos) return true;
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantorel;
    if (size == 0) return 0;
    const Pos start = static_cast<Pos>(data[0] & 0x1F) - 2;
    const size_t capacity = 1 + static_cast<size_t>(data[0] >> 5) * 9;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string linked = MarkUpLinksInText(text, start);
    std::vector<TextRange> found;
    check(linked == reference(text, start, found));
    const size_t from = std::min(text.size(), static_cast<size_t>(std::max<Pos>(start, 0)));
    check(streamed(text, from, capacity) == linked);
    if (!tagNearPrefix(text)) check(MarkUpLinksInText(linked, start) == linked);
    if (start == 0 && text.find('<') == std::string_view::npos)
        check(FindLinkableAddresses(text) == found);
    return 0;
}
