// SPDX-License-Identifier: GPL-2.0-or-later
#include "markup/background.h"

#include <optional>

#include "core/text.h"
#include "markup/declarations.h"
#include "markup/style_attribute.h"

namespace vantorel {

// Builds new text for the two places a page's background is kept, the body tag and the stylesheet,
// and leaves putting it back to the caller. Changes to existing text go through FindAttribute and
// TagWithAttributeValue for the tag, and through bodyRule and SetDeclaration for the stylesheet.
// The functions share no state and can be called in any order.
std::string BodyTagWithBgColor(std::string_view tag, std::string_view color) {
    if (const std::optional<AttributeAt> at = FindAttribute(tag, "bgcolor", false))
        return TagWithAttributeValue(tag, *at, AttributeValueText(color, at->quote));
    const std::string attribute = "bgcolor=\"" + AttributeValueText(color) + "\"";
    // The new attribute goes first; a tag with no attributes is written anew.
    constexpr size_t kName = 5;  // "<body"
    // The size test comes first so that a bare "<body" is not read past its end.
    const bool hasAttributes = tag.size() > kName && (tag[kName] == ' ' || tag[kName] == '\t' ||
                                                      tag[kName] == '\r' || tag[kName] == '\n');
    if (!hasAttributes) return "<body " + attribute + ">";
    std::string out(tag.substr(0, kName));
    // The tail still starts with its own white space, so "<body text=...>" needs no blank added
    // after the new attribute.
    out.append(" ").append(attribute).append(tag.substr(kName));
    return out;
}

std::string BackgroundPictureRule(std::string_view pagePath) {
    std::string rule = "body {background-image:url(";
    rule += pagePath;
    rule += ")}";
    rule += LineBreak;
    return rule;
}

namespace {

// Where the body rule starts in a stylesheet: a "body {" that no other name runs into.
size_t bodyRule(std::string_view content) {
    constexpr std::string_view kRule = "body {";
    for (size_t at = content.find(kRule); at != std::string_view::npos;
         at = content.find(kRule, at + 1)) {
        // "tbody {" is passed over because of its "t"; the start of the content counts as a blank.
        const char before = at == 0 ? ' ' : content[at - 1];
        if (before == ' ' || before == '\t' || before == '\r' || before == '\n' || before == '}' ||
            before == ';')
            return at;
    }
    return std::string_view::npos;
}

}  // namespace

std::string StyleWithBodyDeclaration(std::string_view content, std::string_view property,
                                     std::string_view value) {
    const size_t at = bodyRule(content);
    std::string out;
    if (at == std::string_view::npos) {
        // No ";" is needed: SetDeclaration puts a later property in front, with its own ";".
        out.append(content).append("body {").append(property).append(value).append("}");
        out.append(LineBreak);
        return out;
    }
    const size_t open = at + 6;  // after "body {"
    const size_t close = content.find('}', open);
    // A rule never closed runs to the end of the content, and no "}" is added.
    const size_t end = close == std::string_view::npos ? content.size() : close;
    out.append(content.substr(0, open));
    // Only this rule's list is passed, so the same property in other rules stays untouched: in
    // "body {color:red}" it is bytes 6 to 15.
    out.append(SetDeclaration(content.substr(open, end - open), property, value,
                              DeclarationText::Stylesheet));
    out.append(content.substr(end));
    return out;
}

}  // namespace vantorel
