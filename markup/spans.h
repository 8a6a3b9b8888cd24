// The "Выделенный текст" commands: the selected text inside one paragraph is wrapped in a
// span element that carries one CSS declaration.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

struct ProgramState;

inline constexpr std::string_view kNoSelectionMessage = "Нет выделенного текста!";
inline constexpr std::string_view kTagsInSelectionMessage =
    "Неверно выделен текст. Внутри\r\nне должно быть тегов!";
inline constexpr std::string_view kUnpairedSpansMessage =
    "Неверно выделен текст. Внутри текста\r\nдолжны быть только вложенные теги SPAN!";

inline constexpr std::string_view kSpanSizeCaption = "Ввод размера шрифта";
inline constexpr std::string_view kSpanSizeQuestion = "Введите размер шрифта (1-2 цифры):";
inline constexpr std::string_view kSpanNameCaption = "Ввод имени шрифта";
inline constexpr std::string_view kSpanNameQuestion = "Введите имя шрифта:";

// The span written around the selected text: "<span style=\"" property value "\">" text
// "</span>". No semicolon is added to the declaration. All texts Windows-1251.
std::string SpanAround(std::string_view property, std::string_view value, std::string_view text);

// True when the opening and closing span tags in text pair up in number; a text without
// "span" in it always passes.
bool SpansPairUp(std::string_view text);

// Wraps the selection in a span with the declaration property + value (Windows-1251, e.g.
// "font-size:" and "8pt"). Refuses an empty selection, a selection that starts before
// BodyStart (silently), one that reaches the first "</p" after its start or has no "</p"
// after it, and one whose span tags do not pair up. The caret ends after the new "</span>".
void WrapSelectionInSpan(ProgramState& state, std::string_view property, std::string_view value);

// The "Другой" / "Другое" items: ask for the value first, then wrap. A cancelled prompt
// goes on with the empty answer ("pt" alone for the size).
void SpanFontSizeOther(ProgramState& state);
void SpanFontNameOther(ProgramState& state);
void SpanColorOther(ProgramState& state);

}  // namespace vantorel
