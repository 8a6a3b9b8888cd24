// The "Весь текст" commands of the context menu: they restyle every paragraph of the page by
// changing one declaration of the "p {" rule in the page's style block.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

struct ProgramState;

// The style block's content S with the declaration property + value set in its first "p {"
// rule (exact, case-sensitive). property is a CSS name with its colon ("font-size:"); value
// is written as given. An existing declaration keeps its place and loses its old value (up to
// the first ";" or "}"); a missing one becomes the rule's first declaration, followed by ";".
// Without a "p {" rule, a new one-declaration rule stands first, on its own line.
std::string RebuildPageStyle(std::string_view content, std::string_view property,
                             std::string_view value);

// Takes the undo snapshot and sets property + value in the page's "p {" rule (both
// Windows-1251). A page without a style block is left as it was. Refreshes BodyStart.
void SetPageStyle(ProgramState& state, std::string_view property, std::string_view value);

// The menu entries that ask for their value first. A cancelled prompt gives an empty answer,
// which is used as it is: the sizes and indents then write "pt" alone.
void AskPageFontSize(ProgramState& state);  // "Размер шрифта" > "Другой"
void AskPageFontName(ProgramState& state);  // "Имя шрифта" > "Другое"
void ChoosePageFontColor(ProgramState& state);  // "Цвет шрифта" > "Другой"; also fontcolor
void AskPageFirstLineIndent(ProgramState& state);  // "Отступы" > "Начала абзаца"
void AskPageLeftIndent(ProgramState& state);   // "Отступы" > "От левого края"
void AskPageRightIndent(ProgramState& state);  // "Отступы" > "От правого края"
void AskPageLineSpacing(ProgramState& state);  // "Отступы" > "Междустрочный интервал"
// "Отступы" > "Интервал между абзацами": half the answer (a whole number read from its start,
// rounded toward zero) as both the top and the bottom margin, each set by its own
// SetPageStyle call.
void AskPageParagraphSpacing(ProgramState& state);

// The whole number at the start of an answer: an optional sign, then digits up to the first
// other character; 0 without digits. Very long numbers stop growing near a billion billion.
long long LeadingWholeNumber(std::string_view text);

}  // namespace vantorel
