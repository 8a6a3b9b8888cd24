// SPDX-License-Identifier: GPL-2.0-or-later
#include "commands/find_commands.h"

#include "commands/program_state.h"
#include "core/editor.h"

namespace vantorel {

size_t ReplaceAllMatches(ProgramState& state, const std::vector<TextReplacement>& replacements) {
    if (replacements.empty()) return 0;
    TakeUndoSnapshot(state);
    Editor& editor = state.editor;
    const Pos size = editor.textLength();
    size_t made = 0;
    Pos limit = size;  // a range must end before the one replaced after it begins
    for (auto r = replacements.rbegin(); r != replacements.rend(); ++r) {
        if (r->start < 0 || r->length < 0 || r->start + r->length > limit) continue;
        editor.setSelectionStart(r->start);
        editor.setSelectionLength(r->length);
        editor.replaceSelection(r->text);
        limit = r->start;
        ++made;
    }
    if (made > 0) {
        for (const TextReplacement& r : replacements)
            if (r.start >= limit) {
                editor.setSelectionStart(r.start + static_cast<Pos>(r.text.size()));
                break;
            }
    }
    return made;
}

void ReplaceSelectedMatch(ProgramState& state, const std::string& text) {
    TakeUndoSnapshot(state);
    Editor& editor = state.editor;
    const Pos start = editor.selectionStart();
    editor.replaceSelection(text);
    editor.setSelectionStart(start);
    editor.setSelectionLength(static_cast<Pos>(text.size()));
}

}  // namespace vantorel
