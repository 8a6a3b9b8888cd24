// Writing one CSS declaration into the style attribute of a tag, shared by the commands that
// restyle a paragraph or heading tag in place. Texts are Windows-1251 bytes.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// tag is a whole tag text through its ">" that holds "style=" at the 0-based styleAt.
// Appends to out the tag with property + value written into the attribute: when the property
// text occurs in the declarations its old value is replaced (the value ends at the first ";"
// or the attribute's closing quote; in an unquoted attribute at ";", white space or ">");
// otherwise property + value + ";" goes first. Text outside the value is kept, so the tag
// stays closed. An empty property counts as absent.
void AppendTagWithDeclaration(std::string& out, std::string_view tag, size_t styleAt,
                              std::string_view property, std::string_view value);

}  // namespace vantorel
