// "Абзац": one CSS declaration written into the style attribute of the paragraph tags of
// the paragraph that holds the cursor (from the last "<p" before the cursor to the first
// "</p" after it). The page's stylesheet is not touched.
//
// Property texts are CSS property names with their colon ("font-size:"), values are written
// as given ("12pt", "#dc143c"); both are Windows-1251 bytes.
#pragma once

#include <string>
#include <string_view>

namespace vantorel {

struct ProgramState;

// Rewrites every paragraph tag ("<p>" or "<p " ..., lower case as the program writes them)
// in stretch: a tag without a style attribute becomes <p style="property value">, dropping its
// other attributes; in a style attribute the property's old value is replaced, or the
// declaration is put first, followed by ";". Other text, and tags that merely begin with
// "<p" such as "<pre>", are kept byte for byte.
std::string RestyleParagraphTags(std::string_view stretch, std::string_view property,
                                 std::string_view value);

// The paragraph command: nothing when the paragraph start lies before BodyStart (or there
// is none); otherwise takes the undo snapshot and restyles the paragraph's stretch.
void SetParagraphStyle(ProgramState& state, std::string_view property, std::string_view value);

// The members that ask first. The answer (UTF-8 from the prompt, empty when cancelled) is
// used as typed, with suffix appended ("pt" for sizes and indents).
void AskParagraphStyle(ProgramState& state, std::string_view property, std::string_view caption,
                       std::string_view question, std::string_view suffix);
// "Цвет шрифта" > "Другой": the colour dialog's code, empty when cancelled.
void ChooseParagraphColor(ProgramState& state);

}  // namespace vantorel
