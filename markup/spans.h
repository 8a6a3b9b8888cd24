// SPDX-License-Identifier: GPL-2.0-or-later
// The writers of the selection commands: the selected text inside one paragraph wrapped in a
// span element that carries one CSS declaration, or made a link.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// The span written around the selected text: "<span style=\"" property value "\">" text
// "</span>". No semicolon is added to the declaration; the value is written as attribute
// text (AttributeValueText). All texts Windows-1251.
std::string SpanAround(std::string_view property, std::string_view value, std::string_view text);

// The link of a selected address: <a href="address">address</a>, the address in the href
// written as attribute text (AttributeValueText) and as it stands in the link's text.
std::string LinkAround(std::string_view address);

// True when the opening and closing span tags in text pair up in number; a text without
// "span" in it always passes.
bool SpansPairUp(std::string_view text);

}  // namespace vantorel
