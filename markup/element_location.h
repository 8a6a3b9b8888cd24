// SPDX-License-Identifier: GPL-2.0-or-later
// Finding the element around the cursor by the text of its tags.
//
// The markup commands never parse the page: they search (letter case ignored) for the
// opening tag before the cursor and the closing tag after it, select the stretch between,
// rebuild it and put it back. All positions here are 0-based editor positions (byte offsets
// into the Windows-1251 text, a line break counting two). A stretch is a half-open range
// [start, start + length). A locator that finds nothing returns std::nullopt, never a
// position of -1.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/text.h"
#include "core/text_pieces.h"

namespace vantorel {

class Editor;

struct Stretch {
    Pos start = 0;
    Pos length = 0;
    Pos end() const { return start + length; }
    bool operator==(const Stretch&) const = default;
};

// The position of the first "<body" (case ignored) that starts no later than the cursor, a
// body tag at the very first character included; -1 when there is none.
Pos FindBodyBefore(const Editor& editor, Pos cursor);

// The last occurrence of tag (such as "<p" or "<h", a prefix, case ignored) after the body
// tag before the cursor (FindBodyBefore) and starting no later than the cursor. Without such
// an occurrence: the body tag's position. Without a body tag before the cursor the search
// runs from position 0 (so "<h" can find "<HTML>" or "<HEAD>"), and the result is -1 when
// nothing is found; a tag at position 0 other than the body tag is never returned.
Pos FindLastTagBefore(const Editor& editor, std::string_view tag, Pos cursor);

// The first "</" + name (a prefix, case ignored: "p" also finds "</pre>") from the cursor
// to the end of the text; -1 when there is none.
Pos FindClosingTagAfter(const Editor& editor, std::string_view name, Pos cursor);

// Yes when pos lies inside a tag: after a "<" that opens one (a "<" followed by a letter,
// "/", "!" or "?") and before the first ">" after it, so that text put at pos would cut the
// tag in two. A "<" followed by anything else ("a < b") opens no tag.
bool IsInsideTag(const TextPieces& text, Pos pos);

// Yes when the text at pos is "<p" followed by ">" or white space (case ignored): a paragraph
// tag, not "<pre>" or another tag that merely begins with p.
bool IsParagraphTagAt(std::string_view text, Pos pos);
// Yes when the text at pos is "<h" and a level digit 1 to 6 (case ignored).
bool IsHeadingTagAt(std::string_view text, Pos pos);

// From the last "<p" before the cursor to just before the first "</p" after it, or to the
// end of the text when none follows. Nothing when FindLastTagBefore gives -1.
std::optional<Stretch> ParagraphStretch(const Editor& editor, Pos cursor);

// From the last "<p" before the cursor through the paragraph's closing "</p>". Given only
// when the text at the start is a paragraph tag (IsParagraphTagAt) after the body tag before
// the cursor (or, on a page with no body tag at all, after the first character), and the
// first closing tag after it is exactly "</p>" and starts no earlier than the cursor (so the
// stretch is the one element that holds the cursor).
std::optional<Stretch> ParagraphWithClosingStretch(const Editor& editor, Pos cursor);

// From the last "<h" before the cursor to just before the first "</h" after it, or to the
// end of the text when none follows. Nothing when FindLastTagBefore gives -1.
std::optional<Stretch> HeadingStretch(const Editor& editor, Pos cursor);

// From the last "<h" before the cursor through its closing tag "</h" + its level digit + ">".
// Given only when the start is a heading tag (IsHeadingTagAt) placed as for
// ParagraphWithClosingStretch and the first closing tag after it has that form, with the same
// level, and starts no earlier than the cursor.
std::optional<Stretch> HeadingWithClosingStretch(const Editor& editor, Pos cursor);

// From the last "<p" before the cursor to just before the first "</p>" found from
// selectionEnd (the end of the user's selection) on, or to the end of the text when none
// follows. Nothing when FindLastTagBefore gives -1 or selectionEnd lies before the start.
std::optional<Stretch> JoinedParagraphsStretch(const Editor& editor, Pos cursor, Pos selectionEnd);

// The length of the template's opening tag of the style block, "<STYLE TYPE=\"text/css\">".
inline constexpr Pos kStyleOpeningTagLength = 23;

// The content of the page's style block: from 23 characters after the first "<STYLE" (the
// length of the template's opening tag) to just before the first "</STYLE>", both found from
// position 1 with case ignored. Nothing when either is missing or the end lies before the
// start.
std::optional<Stretch> StyleBlockStretch(const Editor& editor);

// The cursor is in a heading: a body tag lies before it, and the last "<h" after that body
// tag lies after the last "<p".
bool CursorInHeading(const Editor& editor, Pos cursor);

// The opening tag of the element that holds the cursor: the last paragraph tag
// (IsParagraphTagAt), "<pre" tag or heading tag (IsHeadingTagAt) that starts after the body
// tag before the cursor (after the first character without one) and no later than the cursor,
// with no closing tag of a paragraph or a heading ("</p", "</h") starting between it and the
// cursor. -1 when the cursor stands between elements, past the last one's closing tag, or
// before the first.
Pos ElementHoldingCursor(const Editor& editor, Pos cursor);

// The cursor is inside a paragraph: the last "<p" before it (FindLastTagBefore) is a paragraph
// tag and the element that holds the cursor (ElementHoldingCursor), neither closed nor
// followed by a heading tag before the cursor.
bool CursorInParagraph(const Editor& editor, Pos cursor);

}  // namespace vantorel
