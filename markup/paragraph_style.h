// SPDX-License-Identifier: GPL-2.0-or-later
// "Абзац": one CSS declaration written into the style attribute of the paragraph tags of
// the paragraph that holds the cursor (from the last "<p" before the cursor to the first
// "</p" after it). The page's stylesheet is not touched.
//
// Property texts are CSS property names with their colon ("font-size:"), values are written
// as given ("12pt", "#dc143c"); both are Windows-1251 bytes.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// Rewrites every paragraph tag ("<p>" or "<p " ..., lower case as the program writes them)
// in stretch: a tag without a style attribute becomes <p style="property value">, dropping its
// other attributes; in a style attribute the property's old value is replaced, or the
// declaration is put first, followed by ";". Other text, and tags that merely begin with
// "<p" such as "<pre>", are kept byte for byte.
std::string RestyleParagraphTags(std::string_view stretch, std::string_view property,
                                 std::string_view value);

}  // namespace vantorel
