// SPDX-License-Identifier: GPL-2.0-or-later
// Paragraph structure around the cursor: joining the paragraphs a selection touches into one
// paragraph or one preformatted block, splitting a paragraph at the cursor, and inserting a
// picture in a block of its own before the current paragraph.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

// The openings of the picture block, one per "Вставка > Рисунок" item.
inline constexpr std::string_view kPictureCentred = "<div style=\"text-align:center\">";
inline constexpr std::string_view kPictureFloatLeft = "<div style=\"float:left\">";
inline constexpr std::string_view kPictureFloatRight = "<div style=\"float:right\">";

enum class JoinMode {
    Paragraph,  // "Объединить абзацы": the first paragraph tag stays, the rest go
    AuthorFormat,  // "Авторский формат": every paragraph tag goes, the text becomes one <pre>
};

// The result of joining a stretch that begins at a paragraph tag (or the body tag) and ends
// just before a closing "</p>" (or at the end of the text). Texts are Windows-1251.
struct JoinedStretch {
    int paragraphTags = 0;  // tags beginning with "<p" met in the stretch
    std::string text;       // what takes the stretch's place
};

// Joins the paragraphs of stretch. closedAfter says whether a "</p>" follows the stretch in
// the document: in paragraph mode it closes the joined paragraph; in author format mode the
// text ends with the block's "</pre>", which is to take that "</p>"'s place, so the caller
// replaces the "</p>" together with the stretch. When nothing follows, the last
// "</p>" of the stretch stays as the block's closing tag ("</pre>" in author format mode),
// so the text after it stays outside the block.
JoinedStretch JoinStretch(std::string_view stretch, JoinMode mode, bool closedAfter);

// The picture block: wrapper "<img src=\"" path "\"></div>" and a line break. pagePath is
// the picture's path as PagePicturePath writes it, which nothing in it can end the attribute,
// and goes in as given.
std::string PictureBlock(std::string_view wrapper, std::string_view pagePath);

}  // namespace vantorel
