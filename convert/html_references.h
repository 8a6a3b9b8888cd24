// SPDX-License-Identifier: GPL-2.0-or-later
// HTML5's character references, as browsers read them in the text of a page: "&" and a name
// then ";" ("&amp;", "&hellip;"; a few old names also without ";", "&amp"), "&#" and decimal
// digits or "&#x" and hexadecimal digits then ";" ("&#8776;", "&#x41;").
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace vantorel {

// A named reference of HTML5.
struct NamedReference {
    std::string_view name;   // without "&" and ";": "amp"
    char32_t first, second;  // the characters it stands for; second is 0 when there is one
    bool legacy;             // a browser reads it without ";" too
};

// Every named reference, sorted by name byte for byte.
std::span<const NamedReference> NamedReferences();

// The named reference called name (without "&" and ";"), or nullptr.
const NamedReference* FindNamedReference(std::string_view name);

// Which references are read.
enum class ReferenceForms {
    Complete,  // only those ending in ";", as a valid page holds them
    AsInText,  // also the old names without ";", the longest that starts the text, as a
               // browser reads a page's text ("&notit;" is "¬it;")
};

// A reference read: the bytes it takes and the one or two characters it stands for.
struct HtmlReference {
    size_t length = 0;               // after the "&", ";" included; 0 when there is no reference
    char32_t first = 0, second = 0;  // second is 0 when there is one character
};

// The reference that an "&" followed by text starts: text is what stands after the "&".
// A numeric reference stands for its code, but the codes 0x80 to 0x9F for the characters
// Windows-1252 has there (the five it leaves undefined for themselves), as in HTML; one of
// code 0, a surrogate or a code beyond 0x10FFFF, which a browser shows as U+FFFD, is none.
HtmlReference ReadReference(std::string_view afterAmpersand, ReferenceForms forms);

}  // namespace vantorel
