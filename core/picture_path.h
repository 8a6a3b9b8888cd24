// SPDX-License-Identifier: GPL-2.0-or-later
// A picture's path as a page and the settings file hold it: in an <img src="..."> attribute,
// in the stylesheet's url(...) and as the bgimage setting.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vantorel {

// The path of a picture file as the document text (Windows-1251) holds it. A character that
// would end the attribute or the url(...), or change what the address means, is written as
// %XX: a blank, '"', '\'', '(', ')', '%', '#', '?', '<', '>', '&', '\\' and every control
// character, line breaks among them. A character Windows-1251 lacks (Chinese, say) is written
// as the %XX of each of its UTF-8 bytes, as browsers read an address; so is a byte of the name
// that is not UTF-8. Every other character is its Windows-1251 byte: Cyrillic stays readable.
std::string PagePicturePath(const std::filesystem::path& file);

// The file a picture path of a page stands for, the inverse of PagePicturePath: each %XX is
// the byte it names, every other byte a Windows-1251 character. A path written before the
// encoding (Windows-1251 bytes alone, blanks as they are) gives its file as well.
std::filesystem::path PicturePathFromPage(std::string_view text);

}  // namespace vantorel
