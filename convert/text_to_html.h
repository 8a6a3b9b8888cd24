// Text to HTML: cuts a plain text into paragraphs and headings and wraps it into a page.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "convert/page_template.h"
#include "settings/settings.h"

namespace vantorel {

struct ProgramState;

// The message shown when a text cannot be converted.
inline constexpr std::string_view kNotConvertibleMessage =
    "Этот текст не годится для перевода в HTML";

// The engine: the page for text (Windows-1251, CR LF line breaks), in paragraph or
// preformatted mode as s.pre says. Returns false, leaving page untouched, when the text
// holds no CR LF. progress, when given, receives percentages below 100 as the output grows.
bool TextToHtmlPage(std::string_view text, const ConversionSettings& s, const PageTemplate& t,
                    std::string& page, const std::function<void(int)>& progress = {});

// One text file converted as the batch converts it: the page for text, with the addresses
// made into links from the page's body tag on when s.check2 is on ("http://", "ftp://",
// "mailto:" in turn). Nothing when the text holds no CR LF.
std::optional<std::string> TextFileToPage(std::string_view text, const ConversionSettings& s,
                                          const PageTemplate& t);

// The message of the "Text-->Html" button for a document that is already HTML.
inline constexpr std::string_view kAlreadyHtmlMessage = "Этот текст является текстом HTML!";

// Converts state.DocumentText in place. Deletes the preview file and takes the undo
// snapshot first; on refusal shows the message and leaves DocumentText as it was.
// Returns whether the text was converted.
bool ConvertTextToHtml(ProgramState& state);

// The "Text-->Html" button: refuses HTML, converts the editor's text, puts the page back,
// marks up links when check2 is on, and records BodyStart.
void TextToHtmlCommand(ProgramState& state);

// The hidden menu item "Преобразовать Text-->Html": converts DocumentText as it stands.
void ConvertDocumentTextCommand(ProgramState& state);

}  // namespace vantorel
