// SPDX-License-Identifier: GPL-2.0-or-later
// "Заголовки" and "Вставка > Заголовок": the element at the cursor made a heading and back,
// and one CSS declaration written into the current heading's tag.
#pragma once

#include <string_view>

namespace vantorel {

struct ProgramState;

// The message of the heading commands when the cursor is not on a heading.
inline constexpr std::string_view kPutCursorOnHeadingMessage = "Установите курсор на заголовок!";

// Turns the heading or paragraph holding the cursor, with its closing tag, into "<hN>"
// content "</hN>" (level '1' to '6'); the old tag's attributes go. The body tag may stand at
// the very first character, and a page may have none. Does nothing, and takes no undo
// snapshot, when no whole paragraph or heading in the body holds the cursor or the element is
// that heading already.
void MakeHeading(ProgramState& state, char level);

// Turns the heading holding the cursor into "<p>" content "</p>". Refuses with the message
// when the cursor is not in a whole heading; the snapshot is taken only when it proceeds.
void HeadingToParagraph(ProgramState& state);

// Writes the declaration into the heading tag before the cursor; refuses with the message
// when the cursor is not in a heading.
void SetHeadingStyle(ProgramState& state, std::string_view declaration);

// "Изменить цвет шрифта" > "Другой": "color:" and the colour dialog's code; a cancelled
// dialog changes nothing.
void ChooseHeadingColor(ProgramState& state);

}  // namespace vantorel
