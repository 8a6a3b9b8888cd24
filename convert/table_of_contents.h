// SPDX-License-Identifier: GPL-2.0-or-later
// The table of contents of a page: a list of links to its headings, in a marked container
// right after the body tag (<div class="toc"> on a classic page, <nav class="toc"> on a modern
// one), and an id on every heading it links to. Texts are Windows-1251 bytes; positions are
// 0-based byte offsets.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"

namespace vantorel {

// The least number of headings for which the conversion writes a table of contents.
inline constexpr int kLeastTocHeadings = 3;

// Whether page is a modern page: it begins, white space aside, with "<!DOCTYPE html>" (letter
// case ignored), the document type of HTML5.
bool IsModernPage(std::string_view page);

// The id a heading's text gives: its letters and digits in lower case, Russian (and Ukrainian)
// letters transliterated ("Глава 3. Зима" gives "glava-3-zima"), every run of other characters,
// tags and character references a single "-", none at either end, at most 64 characters. A
// text that begins with a digit gets "h-" before it, so the id begins with a letter as HTML 4
// asks. Empty when the text holds no letter or digit.
std::string HeadingId(std::string_view text);

// Where the table of contents stands in a page whose body tag's "<body" is at body: right
// after the body tag, white space between them, from "<div class="toc">" or
// "<nav class="toc">" (letter case ignored) through its closing tag and the line break after
// it. Nothing when no container stands there, or it is never closed.
struct TocContainer {
    Pos start = 0;
    Pos length = 0;
    Pos end = 0;  // just after the closing tag
};
std::optional<TocContainer> FindTocContainer(std::string_view page, Pos body);

// One change to a page: replace length bytes at start by text.
struct PageEdit {
    Pos start = 0;
    Pos length = 0;
    std::string text;
};

// What making the table of contents of a page changes.
struct TableOfContents {
    int headings = 0;             // the headings linked to (those with text, outside the table)
    std::vector<PageEdit> edits;  // in order of position, not overlapping
};

// The edits that give page a table of contents, made anew: the headings (<h1> to <h6>, letter
// case ignored) after the body tag at body (the position of its "<body"), with some text and
// outside the old container (FindTocContainer), each keep their id or get one from their text
// (HeadingId; with none, "h-" and the heading's number), unique among the headings; the list of
// links, nested by level, goes in place of the old container or right after the body tag and its
// line break. modern chooses <nav> over <div> where the page had no container. With fewer than
// least headings nothing changes (edits is empty), and an old container stays as it is.
TableOfContents MakeTableOfContents(std::string_view page, Pos body, bool modern, int least = 1);

// The stretch of page from the first edit's start to the last one's end with every edit made
// (edits in order of position, not overlapping): what replaces that stretch; empty for none.
// One pass, however many edits.
std::string EditedStretch(std::string_view page, const std::vector<PageEdit>& edits);

// page with the edits applied (EditedStretch in place of their stretch).
void ApplyPageEdits(std::string& page, const std::vector<PageEdit>& edits);

}  // namespace vantorel
