// Spans: the selected text inside one paragraph wrapped in a span element that carries one
// CSS declaration.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// The span written around the selected text: "<span style=\"" property value "\">" text
// "</span>". No semicolon is added to the declaration. All texts Windows-1251.
std::string SpanAround(std::string_view property, std::string_view value, std::string_view text);

// True when the opening and closing span tags in text pair up in number; a text without
// "span" in it always passes.
bool SpansPairUp(std::string_view text);

}  // namespace vantorel
