// SPDX-License-Identifier: GPL-2.0-or-later
#include "commands/find_commands.h"

#include "commands/program_state.h"
#include "core/editor.h"

namespace vantorel {

namespace {

// Many replacements cost more one at a time (each one an edit of the editor's widget, some
// tens of microseconds) than the whole text made afresh (some milliseconds a megabyte).
bool replacesWhole(size_t count, Pos size) {
    return count > 256 + static_cast<size_t>(size / 4096);
}

}  // namespace

size_t ReplaceAllMatches(ProgramState& state, const std::vector<TextReplacement>& replacements) {
    if (replacements.empty()) return 0;
    Editor& editor = state.editor;
    const Pos size = editor.textLength();
    // The ranges kept: in order, inside the text, none overlapping the one before.
    std::vector<const TextReplacement*> kept;
    Pos end = 0;
    for (const TextReplacement& r : replacements) {
        if (r.start < end || r.length < 0 || r.start + r.length > size) continue;
        kept.push_back(&r);
        end = r.start + r.length;
    }
    if (kept.empty()) return 0;
    TakeUndoSnapshot(state);
    if (replacesWhole(kept.size(), size)) {
        const TextPieces text = editor.pieces();
        std::string out;
        out.reserve(static_cast<size_t>(size));
        Pos at = 0;
        for (const TextReplacement* r : kept) {
            text.appendRange(at, r->start - at, out);
            out += r->text;
            at = r->start + r->length;
        }
        text.appendRange(at, size - at, out);
        editor.takeText(std::move(out));
    } else {
        // The last first, so that the earlier positions hold.
        for (auto r = kept.rbegin(); r != kept.rend(); ++r) {
            editor.setSelectionStart((*r)->start);
            editor.setSelectionLength((*r)->length);
            editor.replaceSelection((*r)->text);
        }
    }
    editor.setSelectionStart(kept.front()->start + static_cast<Pos>(kept.front()->text.size()));
    return kept.size();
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
