// The page background commands of the "Вставка" menu: the body tag's bgcolor attribute and
// the stylesheet's background-picture rule.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

struct ProgramState;

// The filter list of the background picture's file dialog.
inline constexpr std::string_view kPictureFileFilter = "Файлы рисунков|*.gif;*.jpg;*.bmp;*.png";

// The body tag (from "<body" through its ">") with its bgcolor attribute set to color.
// Searches inside the tag are exact and case-sensitive: an existing "bgcolor" keeps the text
// before it and the attributes after the first blank that follows it; otherwise the attribute
// goes in as the first one; a tag with no blank becomes "<body bgcolor="color">".
std::string BodyTagWithBgColor(std::string_view tag, std::string_view color);

// Sets the bgcolor attribute of the first "<body" tag after the first character to color
// (ASCII, inserted as given, possibly empty). Without such a tag, or when the tag is never
// closed by a ">", nothing changes and no snapshot is taken.
void SetBodyBgColor(ProgramState& state, std::string_view color);

// "Выбрать цвет": the colour dialog's answer (empty when cancelled) becomes the bgcolor
// setting and the page's background colour.
void ChooseBodyBgColor(ProgramState& state);

// "Рисунок фона": asks for a picture file; its path becomes the bgimage setting and the
// stylesheet's "body {background-image:url(...)}" rule, replacing the old rule of the
// stylesheet or, when there is none, added as its last line.
void SetBackgroundPicture(ProgramState& state);

}  // namespace vantorel
