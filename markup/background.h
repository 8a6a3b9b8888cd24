// SPDX-License-Identifier: GPL-2.0-or-later
// The page background: the body tag's bgcolor attribute and the stylesheet's background-picture
// rule.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// The body tag (from "<body" through its ">") with its bgcolor attribute set to color, which
// is written as attribute text (AttributeValueText). An existing bgcolor attribute (the name
// in lower case, found by FindAttribute) has its value replaced and the rest of the tag kept;
// otherwise the attribute goes in as the first one, and a tag with no attributes becomes
// "<body bgcolor="color">".
std::string BodyTagWithBgColor(std::string_view tag, std::string_view color);

// The stylesheet rule of a background picture: "body {background-image:url(" path ")}" and a
// line break. pagePath, the picture's path as PagePicturePath writes it, goes in as given.
std::string BackgroundPictureRule(std::string_view pagePath);

// The content of a modern page's style block (between its tags) with property + value set in
// its "body {" rule by SetDeclaration, the one writer of declarations; a content without that
// rule gets "body {" property value "}" and a line break at its end. The rule is the first
// "body {" (exact) that starts the content or follows white space, ";" or "}".
std::string StyleWithBodyDeclaration(std::string_view content, std::string_view property,
                                     std::string_view value);

}  // namespace vantorel
