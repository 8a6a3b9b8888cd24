// SPDX-License-Identifier: GPL-2.0-or-later
#include "markup/style_attribute.h"

#include "markup/declarations.h"

namespace vantorel {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Only A to Z are folded; bytes of Cyrillic letters must match exactly even when case is ignored.
bool sameName(std::string_view a, std::string_view b, bool ignoreCase) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ignoreCase ? lowerAscii(a[i]) != lowerAscii(b[i]) : a[i] != b[i]) return false;
    return true;
}

// Characters that end an unquoted attribute value, or may not stand in one.
bool endsUnquotedValue(char c) {
    return isSpace(c) || c == '"' || c == '\'' || c == '=' || c == '<' || c == '>' || c == '`';
}

// The end of the tag's attribute text: its final ">" when it has one.
size_t attributesEnd(std::string_view tag) {
    // Leaving the final ">" out keeps an unquoted last value from taking it in: in <p style=x> the
    // value is "x".
    return !tag.empty() && tag.back() == '>' ? tag.size() - 1 : tag.size();
}

}  // namespace

std::string AttributeValueText(std::string_view value, char quote) {
    std::string out;
    out.reserve(value.size() + 8);
    // One pass over the input, so the "&" of an entity just written isn't escaped again. An entity
    // already in value is: "&lt;" comes out as "&amp;lt;".
    for (const char c : value) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '\'':
                out += quote == '\'' ? "&#39;" : "'";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Walks the tag one attribute at a time, stepping over each value whole, which is why a name
// inside a value can't match. For <p style="color:red"> the name is 3 to 8, the value 10 to 19,
// and end is 20.
std::optional<AttributeAt> FindAttribute(std::string_view tag, std::string_view name,
                                         bool ignoreCase) {
    const size_t end = attributesEnd(tag);
    size_t i = tag.empty() ? 0 : 1;                            // past "<"
    while (i < end && !isSpace(tag[i]) && tag[i] != '/') ++i;  // the tag's name
    for (;;) {
        while (i < end && (isSpace(tag[i]) || tag[i] == '/')) ++i;
        if (i >= end) return std::nullopt;
        AttributeAt a;
        // A "=" in the first place counts as part of the name, so each pass uses up at least one
        // character and the loop ends.
        a.name = i;
        while (i < end && !isSpace(tag[i]) && tag[i] != '/' && (tag[i] != '=' || i == a.name)) ++i;
        a.nameEnd = i;
        while (i < end && isSpace(tag[i])) ++i;
        // White space around "=" is accepted, so style = "x" reads like style="x".
        if (i < end && tag[i] == '=') {
            a.hasValue = true;
            ++i;
            while (i < end && isSpace(tag[i])) ++i;
            if (i < end && (tag[i] == '"' || tag[i] == '\'')) {
                a.quote = tag[i];
                a.value = i + 1;
                const size_t close = tag.find(a.quote, a.value);
                a.valueEnd = close == std::string_view::npos || close > end ? end : close;
                // With an unclosed quote this is one past end; the tests compare with < and >=, so
                // the scan still stops.
                i = a.valueEnd + 1;
            } else {
                // A "/" doesn't end an unquoted value, though it ends a name: href=a/b gives
                // "a/b".
                a.value = i;
                while (i < end && !isSpace(tag[i])) ++i;
                a.valueEnd = i;
            }
        } else {
            // A bare name: the next attribute starts where the white space ended.
            a.value = a.valueEnd = a.nameEnd;
        }
        // Compared only after the value is read, so the positions returned are complete.
        if (sameName(tag.substr(a.name, a.nameEnd - a.name), name, ignoreCase)) return a;
    }
}

std::string TagWithAttributeValue(std::string_view tag, const AttributeAt& at,
                                  std::string_view valueText) {
    std::string out;
    out.reserve(tag.size() + valueText.size() + 3);
    // The rest of the tag follows the new value: <p style> with "x" becomes <p style="x">.
    if (!at.hasValue) {
        out.append(tag.substr(0, at.nameEnd)).append("=\"").append(valueText).append("\"");
        out.append(tag.substr(at.nameEnd));
        return out;
    }
    // For a quoted value this copies through the opening quote, and the last append starts at the
    // closing one, so the old quotes stay around the new text.
    out.append(tag.substr(0, at.value));
    bool quoteIt = false;
    // "color:red" can stay bare, while "font-family:Courier New" has a space, which would cut the
    // value short, and so gets quotes.
    if (at.quote == 0)
        for (const char c : valueText) quoteIt = quoteIt || endsUnquotedValue(c);
    if (quoteIt) {
        // Only a double quote left over from the old unquoted value could end the new quotes.
        out.append("\"");
        for (const char c : valueText) c == '"' ? out.append("&quot;") : out.append(1, c);
        out.append("\"");
    } else {
        out.append(valueText);
    }
    out.append(tag.substr(at.valueEnd));
    return out;
}

std::optional<std::string> TagWithDeclaration(std::string_view tag, std::string_view property,
                                              std::string_view value) {
    const std::optional<AttributeAt> style = FindAttribute(tag, "style");
    if (!style) return std::nullopt;
    // Empty for a bare name, whose value and valueEnd are both nameEnd.
    const std::string_view list = tag.substr(style->value, style->valueEnd - style->value);
    // An unquoted or bare attribute can only gain double quotes, so its value is escaped for
    // those.
    const char quote = style->quote ? style->quote : '"';
    // The value is escaped before the merge, since list is already attribute text and must not be
    // escaped a second time.
    return TagWithAttributeValue(tag, *style,
                                 SetDeclaration(list, property, AttributeValueText(value, quote),
                                                DeclarationText::Attribute));
}

}  // namespace vantorel
