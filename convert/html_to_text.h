// HTML to text: keeps what stands between the tags of a page's body.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

struct ProgramState;

inline constexpr std::string_view kNotHtmlMessage = "Этот текст не является текстом HTML!";

// The engine: the text of document from its first "<body" after the first character
// (letter case ignored; the whole document when there is none), with every tag from "<" to
// the next ">" removed. Text after the last tag and a "<" without a later ">" are kept.
std::string HtmlToText(std::string_view document);

// Replaces the editor's page by its text.
void ConvertHtmlToText(ProgramState& state);

// The "Html-->Text" button and its hidden menu item: snapshot and convert when the document
// is HTML, otherwise the message.
void HtmlToTextCommand(ProgramState& state);

}  // namespace vantorel
