// SPDX-License-Identifier: GPL-2.0-or-later
// The find bar's commands that change the document: "Заменить" and "Заменить все". The
// matches are found by the find bar (plain text in core/text_search.h, a regular expression in
// the shell); these make the replacements through the editor.
#pragma once

#include <string>
#include <vector>

#include "core/text.h"

namespace vantorel {

struct ProgramState;

// One range of the document and the bytes (Windows-1251, CR LF) that take its place.
struct TextReplacement {
    Pos start = 0;
    Pos length = 0;
    std::string text;
};

// "Заменить все": takes the undo snapshot, then replaces every range (in document order; one
// that overlaps the one before or lies outside the text is left out) by its text, and leaves
// the caret after the first replacement. A few ranges are replaced through the editor's
// selection, the last first; many, by the whole text made afresh. Returns the number of
// replacements made; with none, nothing is done.
size_t ReplaceAllMatches(ProgramState& state, const std::vector<TextReplacement>& replacements);

// "Заменить": takes the undo snapshot; the selection becomes text, which is left selected.
void ReplaceSelectedMatch(ProgramState& state, const std::string& text);

}  // namespace vantorel
