// SPDX-License-Identifier: GPL-2.0-or-later
// "Абзац", "Объединить абзацы", "Разъединить абзацы", "Выделенный текст" > "Авторский формат"
// and "Вставка > Рисунок": the commands on the paragraph that holds the cursor.
#pragma once

#include <filesystem>
#include <string_view>

#include "core/picture_path.h"
#include "core/text.h"
#include "markup/paragraph_structure.h"
#include "settings/prompts.h"

namespace vantorel {

struct ProgramState;

inline constexpr std::string_view kNothingToJoinMessage =
    "Нет выделенного текста!\r\nКомпьютер извиняется за то, что\r\nне знает, что нужно "
    "объединять!";
inline constexpr std::string_view kTooFewParagraphsMessage =
    "Надо выбрать не меньше двух параграфов!";
inline constexpr std::string_view kSplitPlaceMessage = "Установите курсор на место разъединения!";
inline constexpr std::string_view kPicturePlaceMessage = "Выберите место для рисунка!";
// The message of the "Абзац" commands when the cursor is not inside a paragraph.
inline constexpr std::string_view kPutCursorOnParagraphMessage = "Установите курсор на абзац!";

// The status line after a picture command: how the page names the picture.
inline constexpr std::string_view kPictureBesidePageStatus =
    "Рисунок записан от папки страницы и переедет вместе с ней";
inline constexpr std::string_view kPictureOutsidePageStatus =
    "Рисунок вне папки страницы: записан полный путь, на другом компьютере он не найдётся";
inline constexpr std::string_view kPictureOfUnnamedPageStatus =
    "У страницы ещё нет имени файла: путь к рисунку записан полностью";

// The filter list of the picture file dialogs (pictures and the page background).
inline constexpr std::string_view kPictureFileFilter = "Файлы рисунков|*.gif;*.jpg;*.bmp;*.png";

// The paragraph commands may work when the last "<p" (or the body tag) before the cursor
// exists and does not stand before the body tag as the document holds it now (BodyTagNow).
bool ParagraphIsEditable(const ProgramState& state, Pos cursor);

// "Абзац": one declaration written into the style attribute of the paragraph tags of the
// paragraph holding the cursor. Nothing when the paragraph is not editable
// (ParagraphIsEditable); refuses with the message when the cursor is not inside a paragraph
// (CursorInParagraph: in a heading, between paragraphs, before the first); otherwise takes the
// undo snapshot and restyles the paragraph's stretch. The value is written as attribute text.
void SetParagraphStyle(ProgramState& state, std::string_view property, std::string_view value);

// The members that ask first. The answer is used as typed, with suffix appended ("pt" for
// sizes and indents). A cancelled prompt or an empty answer changes nothing.
void AskParagraphStyle(ProgramState& state, std::string_view property, const Prompt& prompt,
                       std::string_view suffix);
// "Цвет шрифта" > "Другой": the colour dialog's code; a cancelled dialog changes nothing.
void ChooseParagraphColor(ProgramState& state);

// Joins the paragraphs from the one holding the cursor to the one holding the end of the
// selection. Refuses an empty selection and a stretch with fewer than two paragraph tags
// with a message, and a cursor with no paragraph or body tag before it that stands at or after
// the body tag (BodyTagNow) silently.
void JoinParagraphs(ProgramState& state, JoinMode mode);

// "Разъединить абзацы": closes the paragraph at the cursor and opens a plain new one there.
// Refuses with the message a cursor that is not past the body tag (PastBodyTag) or stands
// inside a tag.
void SplitParagraph(ProgramState& state);

// "Вставка > Рисунок": asks for one picture file and puts its block on a line of its own
// just before the tag of the paragraph or heading holding the cursor (ElementHoldingCursor).
// Refuses with the message, before the dialog, a cursor that is not past the body tag or not
// in such an element. A cancelled dialog, an empty name or several files change nothing and
// take no snapshot. The picture is named from the page's folder when the document has a file
// name and the picture lies in that folder or below it (PagePicturePathFor); the status line
// says which (SayWherePictureIs).
void InsertPicture(ProgramState& state, std::string_view wrapper);

// The document's file as an absolute name (DocumentFileName), empty when it has none: the
// page whose folder its pictures are named from.
std::filesystem::path PageFile(const ProgramState& state);

// The status line after a picture command named the picture as picture says.
void SayWherePictureIs(ProgramState& state, const PagePicture& picture);

}  // namespace vantorel
