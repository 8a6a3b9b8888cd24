// "Заголовки" and "Вставка > Заголовок": turning the element at the cursor into a heading
// and back, and writing one CSS declaration into the current heading's tag.
//
// The cursor is in a heading when a "<body" lies before it and the last "<h" after that body
// tag lies after the last "<p" (see CursorInHeading). Texts are Windows-1251 bytes.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

struct ProgramState;

// The message of the heading commands when the cursor is not on a heading.
inline constexpr std::string_view kPutCursorOnHeadingMessage = "Установите курсор на заголовок!";

// Rebuilds a heading stretch (its opening tag and content, without the closing tag) with
// declaration ("font-size:14pt") in the tag's style attribute: a tag without one becomes
// <hN style="declaration">, dropping its other attributes; in an existing attribute the
// property's old value is replaced, or the declaration is put first, followed by ";".
// Returns the stretch unchanged when it holds no ">".
std::string RestyleHeadingTag(std::string_view stretch, std::string_view declaration);

// Takes the undo snapshot, then turns the heading or paragraph holding the cursor, with its
// closing tag, into "<hN>" content "</hN>" (level '1' to '6'); the old tag's attributes go.
// Does nothing when no whole paragraph or heading after the body tag holds the cursor.
void MakeHeading(ProgramState& state, char level);

// Turns the heading holding the cursor into "<p>" content "</p>". Refuses with the message
// when the cursor is not in a whole heading; the snapshot is taken only when it proceeds.
void HeadingToParagraph(ProgramState& state);

// Writes the declaration into the heading tag before the cursor; refuses with the message
// when the cursor is not in a heading.
void SetHeadingStyle(ProgramState& state, std::string_view declaration);

// "Изменить цвет шрифта" > "Другой": "color:" and the colour dialog's code (empty when
// cancelled).
void ChooseHeadingColor(ProgramState& state);

}  // namespace vantorel
