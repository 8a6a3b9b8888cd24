// SPDX-License-Identifier: GPL-2.0-or-later
// How a text sets its paragraphs apart, recognised from the text itself: by the indents of
// old e-texts, by empty lines, or one paragraph per line.
#pragma once

#include <cstddef>
#include <string_view>

#include "settings/settings.h"

namespace vantorel {

// How a text is cut into paragraphs: by the indent rules of old e-texts; by empty lines
// (a run of lines between empty lines is one paragraph); one paragraph per line.
enum class ParagraphLayout { Indent, Blank, Lines };

// Recognition reads the lines that begin in the first kLayoutWindow bytes of a text, fewer
// when the lines read already make the text an indented one.
inline constexpr size_t kLayoutWindow = size_t{256} << 10;

// The layout of text (Windows-1251; lines end at CR LF, a lone CR or a lone LF; a line of
// spaces and tabs only is empty). Empty lines before the first line and after the last do
// not count.
// - Blank: at least 3 runs of lines between empty lines, at most 24 lines a run on average;
//   at least half of the runs end a sentence (their last line ends with . ! ? or …, also
//   before closing quotes and brackets " » ” ' ) ]); of the lines after a run's first line,
//   fewer than one in 20 and fewer than 32 in all begin with a space or a tab.
// - Lines: no empty line between lines, no line beginning with a space or a tab, at least 3
//   lines, and more than half of them longer than 80 characters or ending a sentence with
//   two words or more.
// - Indent: every other text, the empty text among them.
ParagraphLayout RecogniseParagraphLayout(std::string_view text);

// The layout the conversion uses for text when the user says convention: Auto, the
// recognised one; Indent, Indent; Blank, Blank, but Lines when the lines read (those of
// RecogniseParagraphLayout) hold no empty line between two lines.
ParagraphLayout ParagraphLayoutFor(ParagraphConvention convention, std::string_view text);

}  // namespace vantorel
