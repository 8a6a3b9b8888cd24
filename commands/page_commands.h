// SPDX-License-Identifier: GPL-2.0-or-later
// The commands on the whole page: "Весь текст" in the context menu (one declaration of the
// page's "p {" rule) and the background of "Вставка" (the body tag's bgcolor attribute and the
// stylesheet's background-picture rule).
#pragma once

#include <string_view>

#include "settings/prompts.h"

namespace vantorel {

struct ProgramState;

// Takes the undo snapshot and sets property + value in the page's "p {" rule (both
// Windows-1251). A page without a style block is left as it was. Refreshes BodyStart.
void SetPageStyle(ProgramState& state, std::string_view property, std::string_view value);

// The entries that ask for their value first and write it in points. A cancelled prompt, or
// an empty answer, changes nothing: no page, no setting, no snapshot.
void AskPageValueInPoints(ProgramState& state, std::string_view property, const Prompt& prompt);
void AskPageFontName(ProgramState& state);  // "Имя шрифта" > "Другое"
// "Цвет шрифта" > "Другой": the chosen colour is also stored as fontcolor.
void ChoosePageFontColor(ProgramState& state);
// "Отступы" > "Интервал между абзацами": half the answer (a whole number read from its start,
// rounded toward zero) as both the top and the bottom margin, each set by its own
// SetPageStyle call.
void AskPageParagraphSpacing(ProgramState& state);

// Sets the bgcolor attribute of the first "<body" tag after the first character to color
// (ASCII, inserted as given, possibly empty). Without such a tag, or when the tag is never
// closed by a ">", nothing changes and no snapshot is taken. On a modern page (IsModernPage)
// the colour is the background-color of the stylesheet's body rule instead.
void SetBodyBgColor(ProgramState& state, std::string_view color);

// "Выбрать цвет": the colour chosen becomes the bgcolor setting and the page's background
// colour. A cancelled dialog changes neither.
void ChooseBodyBgColor(ProgramState& state);

// "Рисунок фона": asks for a picture file; its whole path becomes the bgimage setting, and the
// page's path for it (PagePicturePathFor: from the page's folder when it lies there) the
// stylesheet's "body {background-image:url(...)}" rule, replacing the old rule of the
// stylesheet or, when there is none, added as its last line; on a modern page the
// background-image of the body rule. A cancelled dialog, an empty name or several files change
// nothing. The status line says how the page names the picture.
void SetBackgroundPicture(ProgramState& state);

inline constexpr std::string_view kTocNeedsPageMessage =
    "Оглавление делается на странице HTML: в документе нет тега <body>";
inline constexpr std::string_view kNoHeadingsMessage = "На странице нет заголовков для оглавления";

// "Вставка" > "Оглавление": makes the page's table of contents anew (MakeTableOfContents) from
// the headings the page holds now, in place of the old one or right after the body tag; the
// headings keep their ids and the others get new ones. The status line says how many
// headings it links to. A page without headings loses its old table and the user is told;
// a document without a body tag is refused with a message, with no snapshot.
void MakeTableOfContentsCommand(ProgramState& state);

}  // namespace vantorel
