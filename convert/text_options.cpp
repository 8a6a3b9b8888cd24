// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/text_options.h"

namespace vantorel {
namespace {

// Supplies the decisions behind the styling of a line, whose main loop is the template put. The
// constructor turns the two options into a lookup table and sixteen-byte lanes, which put's search
// reads to skip ordinary text. At each stop, put asks StartsReference whether an "&" may stay and
// opensAt which way a quote faces. Quote depth and the open-tag flag last from one put to the
// next, so lines must come in order.
bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The longest reference looked for, "&" and ";" included; the longest names are far shorter.
constexpr size_t kLongestReference = 40;

// Appends to a string, as TextStyler::put writes.
struct StringWriter {
    std::string& out;
    void put(std::string_view v) { out.append(v); }
    void put(char c) { out.push_back(c); }
};

}  // namespace

bool StartsReference(std::string_view text, size_t from) {
    if (from >= text.size() || text[from] != '&') return false;
    const size_t end = std::min(text.size(), from + kLongestReference);
    size_t i = from + 1;
    const auto digits = [&](bool (*is)(char)) {
        const size_t first = i;
        while (i < end && is(text[i])) ++i;
        // At least one digit is required, so "&#;" and "&#x;" are no references.
        return i > first;
    };
    bool named = false;
    if (i < end && text[i] == '#') {
        ++i;
        if (i < end && (text[i] == 'x' || text[i] == 'X')) {
            ++i;
            named = digits(isHexDigit);
        } else {
            named = digits(isDigit);
        }
    } else if (i < end && isAsciiLetter(text[i])) {
        named = digits([](char c) { return isAsciiLetter(c) || isDigit(c); });
    }
    return named && i < end && text[i] == ';';
}

TextStyler::TextStyler(bool typography, bool escape) : typography_(typography), escape_(escape) {
    if (typography_) {
        // Typography leaves "<" as it is, but put must stop there to skip the tag.
        for (const unsigned char c : {'"', '-', '.', '<'}) special_[c] = true;
    }
    if (escape_) {
        for (const unsigned char c : {'<', '>', '&'}) special_[c] = true;
    }
    int lane = 0;
    for (int c = 0; c < 256; ++c) {
        // The search tests these two together with their neighbours. The other characters number
        // four at most, exactly kLanes; a fifth would overrun lanes_.
        if (!special_[c] || c == '.' || c == '-') continue;
        for (char& b : lanes_[lane]) b = static_cast<char>(c);
        ++lane;
    }
    // A lane left at zero would match NUL bytes in the text.
    for (int k = lane; k < kLanes; ++k)
        for (int j = 0; j < 16; ++j) lanes_[k][j] = lane > 0 ? lanes_[0][j] : '\0';
}

bool TextStyler::opensAt(std::string_view line, size_t i, size_t lastOpened) const {
    size_t j = i;  // what stands before j decides
    // A tag of the text is passed over: what stood before it counts.
    while (!escape_ && j > 0 && line[j - 1] == '>') {
        // In <b>"x the quote is at 3, the search from 1 finds "<" at 0, and the quote opens as at
        // a line start.
        const size_t open = j >= 2 ? line.rfind('<', j - 2) : std::string_view::npos;
        if (open == std::string_view::npos) return true;  // the tag began on a line before
        j = open;
    }
    if (j == 0) return true;
    const char before = line[j - 1];
    switch (before) {
        case ' ':
        case '\t':
        case '(':
        case '[':
        case '{':
        case kLeftGuillemet:
        case kLowQuote:
            return true;
        case '"':
            // In a leading "" the second quote follows one that just opened, so it opens too,
            // nested.
            return j - 1 == lastOpened;
        default:
            return false;
    }
}

std::string TextStyler::styled(std::string_view text) const {
    // A fresh styler keeps this object's depth and tag state untouched.
    TextStyler own(typography_, escape_);
    std::string out;
    out.reserve(mostFor(text.size()));
    StringWriter w{out};
    own.put(w, text);
    return out;
}

}  // namespace vantorel
