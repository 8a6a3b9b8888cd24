// Paragraph structure around the cursor: joining the paragraphs a selection touches into one
// paragraph or one preformatted block, splitting a paragraph at the cursor, and inserting a
// picture in a block of its own before the current paragraph.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

struct ProgramState;

inline constexpr std::string_view kNothingToJoinMessage =
    "Нет выделенного текста!\r\nКомпьютер извиняется за то, что\r\nне знает, что нужно "
    "объединять!";
inline constexpr std::string_view kTooFewParagraphsMessage =
    "Надо выбрать не меньше двух параграфов!";
inline constexpr std::string_view kSplitPlaceMessage = "Установите курсор на место разъединения!";
inline constexpr std::string_view kPicturePlaceMessage = "Выберите место для рисунка!";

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

// Joins the paragraphs from the one holding the cursor to the one holding the end of the
// selection. Refuses an empty selection and a stretch with fewer than two paragraph tags
// with a message, and a cursor with no paragraph or body tag at or after BodyStart before
// it silently.
void JoinParagraphs(ProgramState& state, JoinMode mode);

// "Разъединить абзацы": closes the paragraph at the cursor and opens a plain new one there.
void SplitParagraph(ProgramState& state);

// The picture block: wrapper "<img src=\"" path "\"></div>" and a line break. A double quote
// in the path is written as &quot; so that it cannot end the attribute.
std::string PictureBlock(std::string_view wrapper, std::string_view pathCp1251);

// "Вставка > Рисунок": asks for one picture file and puts its block on a line of its own
// just before the tag of the paragraph holding the cursor.
void InsertPicture(ProgramState& state, std::string_view wrapper);

}  // namespace vantorel
