// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/text_options.h"

#include "convert/html_references.h"

namespace vantorel {
namespace {

// Appends to a string, as TextStyler::put writes.
struct StringWriter {
    std::string& out;
    void put(std::string_view v) { out.append(v); }
    void put(char c) { out.push_back(c); }
};

}  // namespace

bool StartsReference(std::string_view text, size_t from) {
    // Only a reference that HTML5 knows is kept: any other "&" is shown as it stands only by
    // a browser's leniency.
    return from < text.size() && text[from] == '&' &&
           ReadReference(text.substr(from + 1), ReferenceForms::Complete).length > 0;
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

bool TextStyler::opensAt(std::string_view line, size_t i, size_t lastOpened,
                         const LineTags& tags) const {
    // What stands before j decides; the tags of the text right before the quote are passed
    // over.
    const size_t j = !escape_ && i == tags.end ? tags.begin : i;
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
