// SPDX-License-Identifier: GPL-2.0-or-later
#include "markup/headings.h"

#include <algorithm>

#include "core/editor.h"
#include "markup/element_location.h"
#include "markup/style_attribute.h"

namespace vantorel {
namespace {

// The tag's name with its "<": "<h2" of "<h2 style=...>".
std::string_view tagName(std::string_view tag) {
    const auto end = tag.find_first_of(" \t\r\n/>", 1);
    return tag.substr(0, end == std::string_view::npos ? tag.size() : end);
}

// Content of an element stretch holding its opening tag and closing tag of closingLength
// characters; nothing when the opening tag does not end before the closing tag.
std::optional<std::string_view> elementContent(std::string_view element, size_t closingLength) {
    // The closing tag is cut off first, or its ">" could pass for the end of an unfinished opening
    // tag. "<h2>Hi</h2>" less 5 characters is "<h2>Hi"; the ">" at 3 leaves "Hi". The result is a
    // view into element, which must outlive it.
    const std::string_view open = DropTail(element, static_cast<Pos>(closingLength));
    const Pos g = CharPos(open, '>');
    if (g < 0) return std::nullopt;
    return TailFrom(open, g + 1);
}

// The element's id attribute as its opening tag writes it, with a blank before it
// (" id=\"glava-1\""); empty when the tag has none. The heading commands keep it, so that links
// to the heading, a table of contents' among them, still find it.
std::string idAttribute(std::string_view element) {
    const size_t close = element.find('>');
    const std::string_view tag = element.substr(0, close == std::string_view::npos ? 0 : close + 1);
    const std::optional<AttributeAt> at = FindAttribute(tag, "id");
    // A value whose quote is never closed would leave the new tag open: it is not kept.
    if (!at || !at->hasValue || (at->quote != 0 && at->valueEnd + 1 >= tag.size())) return {};
    const size_t end = std::min(tag.size() - 1, at->valueEnd + (at->quote != 0 ? 1 : 0));
    std::string out = " ";
    out.append(tag.substr(at->name, end - at->name));
    return out;
}

// Fixed lengths hold because the stretch locators accept only "</p>" or a single level digit
// followed by ">".
constexpr size_t kHeadingClosingLength = 5;    // "</h2>"
constexpr size_t kParagraphClosingLength = 4;  // "</p>"

}  // namespace

std::string RestyleHeadingTag(std::string_view stretch, std::string_view declaration) {
    const Pos k = CharPos(stretch, '>');
    if (k < 0) return std::string(stretch);
    const std::string_view tag = LeftPart(stretch, k);
    const std::string_view content = TailFrom(stretch, k + 1);
    const Pos colon = CharPos(declaration, ':');
    const std::string_view property = LeftPart(declaration, colon);
    const std::string_view value = declaration.substr(property.size());
    std::string out;
    out.reserve(stretch.size() + declaration.size() + 16);
    if (std::optional<std::string> restyled = TagWithDeclaration(tag, property, value)) {
        out = std::move(*restyled);
    } else {
        out.append(tagName(tag)).append(idAttribute(stretch)).append(" style=\"").append(property);
        out.append(AttributeValueText(value)).append("\">");
    }
    out.append(content);
    return out;
}

std::optional<Stretch> WholeElementStretch(const Editor& editor, Pos cursor, bool heading) {
    const std::optional<Stretch> s = heading ? HeadingWithClosingStretch(editor, cursor)
                                             : ParagraphWithClosingStretch(editor, cursor);
    if (!s) return std::nullopt;
    const std::string text = editor.textRange(s->start, s->length);
    // The locators check how the element starts and closes, not that its opening tag has a ">" of
    // its own, so that is tested here before a caller rebuilds the element.
    if (!elementContent(text, heading ? kHeadingClosingLength : kParagraphClosingLength))
        return std::nullopt;
    return s;
}

std::string HeadingFromElement(std::string_view element, bool heading, char level) {
    const std::string_view content =
        elementContent(element, heading ? kHeadingClosingLength : kParagraphClosingLength)
            .value_or(std::string_view{});
    std::string out = "<h";
    out.append(1, level)
        .append(idAttribute(element))
        .append(">")
        .append(content)
        .append("</h")
        .append(1, level)
        .append(">");
    return out;
}

std::string ParagraphFromHeading(std::string_view element) {
    std::string out = "<p";
    out.append(idAttribute(element)).append(">");
    out.append(elementContent(element, kHeadingClosingLength).value_or(std::string_view{}))
        .append("</p>");
    return out;
}

}  // namespace vantorel
