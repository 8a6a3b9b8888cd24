// SPDX-License-Identifier: GPL-2.0-or-later
#include "markup/spans.h"

#include "core/text.h"
#include "markup/style_attribute.h"

namespace vantorel {
namespace {

// Occurrences of t in s, exact and case-sensitive.
Pos countOf(std::string_view s, std::string_view t) {
    Pos n = 0;
    // Stepping by the whole length of t counts occurrences that don't overlap. t must not be
    // empty, or the search would stay in place.
    for (size_t i = s.find(t); i != std::string_view::npos; i = s.find(t, i + t.size())) ++n;
    return n;
}

}  // namespace

std::string SpanAround(std::string_view property, std::string_view value, std::string_view text) {
    std::string out;
    out.reserve(property.size() + value.size() + text.size() + 24);
    out.append("<span style=\"").append(property).append(AttributeValueText(value)).append("\">");
    // Only the value is escaped; text goes in as it is, so tags within the selection stay tags.
    out.append(text).append("</span>");
    return out;
}

std::string LinkAround(std::string_view address) {
    std::string out;
    out.reserve(2 * address.size() + 16);
    out.append("<a href=\"").append(AttributeValueText(address)).append("\">");
    out.append(address).append("</a>");
    return out;
}

bool SpansPairUp(std::string_view text) {
    if (text.find("span") == std::string_view::npos) return true;
    // Numbers are compared, not order or nesting: "</span>a<span>" passes with one of each.
    // "<span" doesn't match inside "</span", so the counts stay separate.
    return countOf(text, "<span") == countOf(text, "</span");
}

}  // namespace vantorel
