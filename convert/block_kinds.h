// SPDX-License-Identifier: GPL-2.0-or-later
// What a paragraph of one line is in a text whose paragraphs are set apart by empty lines
// (or one to a line): a heading, a scene break or an ordinary paragraph.
#pragma once

#include <cstddef>
#include <string_view>

namespace vantorel {

enum class BlockKind { Paragraph, Heading, SceneBreak };

// A heading or title is at most this many characters, blanks around it not counted.
inline constexpr size_t kShortLineLength = 80;

// The kind of a paragraph that is the one line line (Windows-1251, no line break; its blanks
// as the text has them). A heading: a line begun by 10 or more spaces; or a short line that
// ends with no punctuation (".", ",", ";", ":", "…", "!", "?", also before a closing quote or
// bracket) and does not begin with a dash; or a short line that begins with a word a book
// names its divisions by ("Глава", "Часть", "Эпилог"...) followed by nothing, a number or an
// ordinal word; or a number alone, Arabic or Roman. A scene break: a line of only "*", "-",
// "=", "~" and blanks, three of the marks at least, such as "* * *".
BlockKind KindOfOneLineBlock(std::string_view line);

// Whether line, its blanks around it left out, is a short one: not empty, at most
// kShortLineLength characters.
bool IsShortLine(std::string_view line);

// line without the blanks (spaces, tabs) around it.
std::string_view TrimBlanks(std::string_view line);

}  // namespace vantorel
