// SPDX-License-Identifier: GPL-2.0-or-later
// The attributes of a tag as the markup commands write them: a value as attribute text, an
// attribute found by its name, and one CSS declaration written into a tag's style attribute.
// Texts are Windows-1251 bytes; a tag is its whole text from "<" through its ">".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantorel {

// value as it may stand between quote characters in an attribute: &, ", < and > written as
// &amp;, &quot;, &lt; and &gt;, and with quote '\'' a single quote as &#39;, so that no
// answer ends the attribute or the tag.
std::string AttributeValueText(std::string_view value, char quote = '"');

// Where an attribute stands in a tag.
struct AttributeAt {
    size_t name = 0;        // where its name starts
    size_t nameEnd = 0;     // just after its name
    size_t value = 0;       // where its value starts, inside the quotes when quoted
    size_t valueEnd = 0;    // just after its value: at the closing quote, or at the tag's ">" when
                            // the quote is never closed
    char quote = 0;         // '"' or '\'', 0 for an unquoted value
    bool hasValue = false;  // false for a bare name ("<p style>")
};

// The first attribute of tag named name (ASCII letter case ignored when ignoreCase). Names are
// read as a browser reads them: after the tag name, separated by white space, each with an
// optional "=" and a value that is quoted or runs to white space or ">"; a name inside another
// attribute's value is never found.
std::optional<AttributeAt> FindAttribute(std::string_view tag, std::string_view name,
                                         bool ignoreCase = true);

// tag with its attribute at replaced by one with the value text given (already written as
// attribute text for a double quote). A quoted attribute keeps its quotes; an unquoted one stays
// unquoted while the value holds nothing that would end it, and is put in double quotes
// otherwise; a bare name gets ="value".
std::string TagWithAttributeValue(std::string_view tag, const AttributeAt& at,
                                  std::string_view valueText);

// tag with property + value written into its style attribute (found by FindAttribute, case
// ignored) by SetDeclaration; value is written as attribute text. Nothing when the tag has no
// style attribute. The text outside the attribute's value is kept, so the tag stays whole.
std::optional<std::string> TagWithDeclaration(std::string_view tag, std::string_view property,
                                              std::string_view value);

}  // namespace vantorel
