// SPDX-License-Identifier: GPL-2.0-or-later
// The commands on the selected text: "Выделенный текст" wraps it in a span with one CSS
// declaration, "Вставка > Ссылка" makes it a link.
#pragma once

#include <string_view>

namespace vantorel {

struct ProgramState;

inline constexpr std::string_view kNoSelectionMessage = "Нет выделенного текста!";
inline constexpr std::string_view kTagsInSelectionMessage =
    "Неверно выделен текст. Внутри\r\nне должно быть тегов!";
inline constexpr std::string_view kUnpairedSpansMessage =
    "Неверно выделен текст. Внутри текста\r\nдолжны быть только вложенные теги SPAN!";

// The messages of "Вставка > Ссылка" > "HTTP и FTP адрес" and "E-mail адрес" for an empty
// selection.
inline constexpr std::string_view kSelectHttpAddressMessage = "Выделите адрес HTTP!";
inline constexpr std::string_view kSelectEmailAddressMessage = "Выделите адрес E-Mail!";

// Wraps the selection in a span with the declaration property + value (Windows-1251, e.g.
// "font-size:" and "8pt"; the value is written as attribute text). Refuses an empty
// selection, a selection that does not start past the body tag (PastBodyTag; silently), one that
// starts or ends inside a tag, one that reaches the first "</p" after its start or has no "</p"
// after it, and one whose span tags do not pair up. Whole tags inside the selection are allowed.
// The undo snapshot is taken after the body and tag-cut checks. The caret ends after the new
// "</span>".
void WrapSelectionInSpan(ProgramState& state, std::string_view property, std::string_view value);

// The "Другой" / "Другое" items: ask for the value first, then wrap. A cancelled prompt, or
// an empty answer, changes nothing.
void SpanFontSizeOther(ProgramState& state);
void SpanFontNameOther(ProgramState& state);
void SpanColorOther(ProgramState& state);

// The two items of "Вставка > Ссылка".
enum class SelectionLink {
    Web,    // "HTTP и FTP адрес": a selection beginning with "www." links to "http://" and it
    Email,  // "E-mail адрес": a selection not beginning with "mailto:" links to "mailto:" and it
};

// The two "Вставка > Ссылка" commands: wraps the selection in a link to the address it holds
// (letter case ignored in "www." and "mailto:"; the href written as attribute text), the
// selection its text; or shows the item's message when nothing is selected. A selection
// before the body tag, as for the span, is refused silently; one that holds "<" or ">" or
// starts or ends inside a tag with the span command's tag message. Takes the undo snapshot
// only when it makes the link.
void MakeLinkFromSelection(ProgramState& state, SelectionLink item);

}  // namespace vantorel
