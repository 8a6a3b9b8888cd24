// SPDX-License-Identifier: GPL-2.0-or-later
// Headings: turning the element at the cursor into a heading and back, and writing one CSS
// declaration into a heading's tag.
//
// The cursor is in a heading when a "<body" lies before it and the last "<h" after that body
// tag lies after the last "<p" (see CursorInHeading). Texts are Windows-1251 bytes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "markup/element_location.h"

namespace vantorel {

// Rebuilds a heading stretch (its opening tag and content, without the closing tag) with
// declaration ("font-size:14pt") in the tag's style attribute: a tag without one becomes
// <hN style="declaration">, dropping its other attributes but its id; in an existing attribute the
// property's old value is replaced, or the declaration is put first, followed by ";".
// Returns the stretch unchanged when it holds no ">".
std::string RestyleHeadingTag(std::string_view stretch, std::string_view declaration);

// The heading (heading true) or paragraph holding the cursor with its closing tag, when it is
// one whole element in the body (ParagraphWithClosingStretch) whose opening tag ends before
// its closing tag.
std::optional<Stretch> WholeElementStretch(const Editor& editor, Pos cursor, bool heading);

// A whole element as WholeElementStretch gives it, made "<hN>" content "</hN>" (level '1' to
// '6'); the old tag's attributes go but its id. heading says whether the element is a heading.
std::string HeadingFromElement(std::string_view element, bool heading, char level);

// A whole heading made "<p>" content "</p>", keeping the heading's id ("<p id=...>").
std::string ParagraphFromHeading(std::string_view element);

}  // namespace vantorel
