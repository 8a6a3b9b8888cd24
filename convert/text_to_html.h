// Text to HTML: cuts a plain text into paragraphs and headings and wraps it into a page.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "convert/page_template.h"
#include "settings/settings.h"

namespace vantorel {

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

}  // namespace vantorel
