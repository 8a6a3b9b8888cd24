// SPDX-License-Identifier: GPL-2.0-or-later
// A picture's path as a page and the settings file hold it: in an <img src="..."> attribute,
// in the stylesheet's url(...) and as the bgimage setting.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// The path of picture relative to the folder of the page file page, when page is an absolute
// name and picture an absolute name in that folder or below it ("pics/train.png"); read as
// written ("." and ".." steps taken), then with links followed where the files exist. Nothing
// when page is empty, or picture lies above the page's folder or in another tree.
std::optional<std::filesystem::path> PictureBesidePage(const std::filesystem::path& page,
                                                       const std::filesystem::path& picture);

// A picture's path as the page holds it, for a page file page (empty while the document has
// no file name): relative to the page's folder by PictureBesidePage when it lies there, or the
// whole path; either encoded by PagePicturePath (a relative path whose first part holds ":"
// begins with "./", so that no browser reads it as an address's scheme).
struct PagePicture {
    std::string text;
    bool relative = false;
};
PagePicture PagePicturePathFor(const std::filesystem::path& page,
                               const std::filesystem::path& picture);

// Whether a picture path of a page is relative: no "/" first, and no scheme ("http:",
// "file:", "data:") before its first "/".
bool IsRelativePicturePath(std::string_view text);

// The file: address of a folder as a page's <base href> names it, ending with "/": every byte
// of its name but ASCII letters, digits, "/", "-", ".", "_" and "~" written as %XX, so the
// address is ASCII whatever charset the page is written in.
std::string FolderAddress(const std::filesystem::path& folder);

// The picture paths a page names relative to its folder (IsRelativePicturePath), as it holds
// them, in order and each once: the src of its <img> tags and the url(...) of its styles (a
// quote inside the brackets left out), letter case of the names ignored.
std::vector<std::string> RelativePicturePaths(std::string_view page);

}  // namespace vantorel
