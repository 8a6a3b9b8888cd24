// SPDX-License-Identifier: GPL-2.0-or-later
#include "markup/background.h"

#include <optional>

#include "core/text.h"
#include "markup/style_attribute.h"

namespace vantorel {

std::string BodyTagWithBgColor(std::string_view tag, std::string_view color) {
    // The attribute's present quote character goes along with the colour, so the value is written
    // for the quoting this tag already uses.
    if (const std::optional<AttributeAt> at = FindAttribute(tag, "bgcolor", false))
        return TagWithAttributeValue(tag, *at, AttributeValueText(color, at->quote));
    const std::string attribute = "bgcolor=\"" + AttributeValueText(color) + "\"";
    // The new attribute goes first; a tag with no attributes is written anew.
    constexpr size_t kName = 5;  // "<body"
    // The length test comes first, since a bare "<body" has no character at kName to look at.
    const bool hasAttributes = tag.size() > kName && (tag[kName] == ' ' || tag[kName] == '\t' ||
                                                      tag[kName] == '\r' || tag[kName] == '\n');
    if (!hasAttributes) return "<body " + attribute + ">";
    std::string out(tag.substr(0, kName));
    // The kept tail begins with its own white space, so no separator is needed between it and the
    // new attribute.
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

}  // namespace vantorel
