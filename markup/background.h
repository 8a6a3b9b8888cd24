// The page background: the body tag's bgcolor attribute and the stylesheet's background-picture
// rule.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// The body tag (from "<body" through its ">") with its bgcolor attribute set to color.
// Searches inside the tag are exact and case-sensitive: an existing "bgcolor" keeps the text
// before it and the attributes after the first blank that follows it; otherwise the attribute
// goes in as the first one; a tag with no blank becomes "<body bgcolor="color">".
std::string BodyTagWithBgColor(std::string_view tag, std::string_view color);

// The stylesheet rule of a background picture: "body {background-image:url(" path ")}" and a
// line break. pagePath, the picture's path as PagePicturePath writes it, goes in as given.
std::string BackgroundPictureRule(std::string_view pagePath);

}  // namespace vantorel
