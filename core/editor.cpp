// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/editor.h"

#include <algorithm>
#include <utility>

namespace vantorel {

// Keeps a list of text changes and takes them back, last one first. A change is noted before it
// happens, while the bytes it removes can still be read, and neighbouring small edits are merged
// into the last entry. Each entry's start refers to the text as it stood at that change, so the
// list has to be undone in strict reverse order. undoToPoint does this on the document,
// textAtUndoPoint on a copy, leaving the list as it is.
void Editor::setUndoPoint() {
    edits_.clear();
    undoPoint_ = true;
}

void Editor::dropUndoPoint() {
    edits_.clear();
    undoPoint_ = false;
}

void Editor::noteReplace(Pos start, Pos length, Pos insertedLength) {
    if (!recording()) return;
    const TextPieces text = pieces();
    start = std::clamp<Pos>(start, 0, text.size());
    // This relies on start being clamped already: otherwise the upper bound could be negative.
    length = std::clamp<Pos>(length, 0, text.size() - start);
    if (length == 0 && insertedLength == 0) return;
    // Runs of typing and of deleting become one change each.
    if (!edits_.empty() && !edits_.back().whole) {
        Edit& last = edits_.back();
        const Pos lastEnd = last.start + last.insertedLength;
        if (length == 0 && start == lastEnd) {  // typing on
            last.insertedLength += insertedLength;
            return;
        }
        if (insertedLength == 0 && start + length == lastEnd && length <= last.insertedLength) {
            // The typed bytes were never part of the older text, so shrinking the count is enough
            // and nothing is saved.
            last.insertedLength -= length;  // backspace over what was typed
            return;
        }
        if (insertedLength == 0 && last.insertedLength == 0 && start + length == last.start) {
            std::string removed = text.range(start, length);  // backspace over older text
            // These bytes stood before those already removed, so they go in front: after "b" is
            // deleted at 10, deleting "a" at 9 gives "ab" from 9.
            last.removed.insert(0, removed);
            last.start = start;
            return;
        }
        if (insertedLength == 0 && last.insertedLength == 0 && start == last.start) {
            text.appendRange(start, length, last.removed);  // delete forward
            return;
        }
    }
    edits_.push_back({start, insertedLength, text.range(start, length)});
}

void Editor::noteReplaceAll(std::string&& old, Pos insertedLength) {
    if (!recording()) return;
    edits_.push_back({0, insertedLength, std::move(old), true});
}

void Editor::undoToPoint() {
    if (!undoPoint_) return;
    // Turns recording() off, so that the replacements made below are not noted as new changes.
    restoring_ = true;
    // The changes after the last whole replacement are undone with it.
    const auto lastWhole =
        std::find_if(edits_.rbegin(), edits_.rend(), [](const Edit& e) { return e.whole; });
    // The base of a reverse iterator is the entry after the one found. Of A, whole, B, C, this
    // erases B and C and keeps the whole replacement, whose saved text overrides them anyway.
    if (lastWhole != edits_.rend()) edits_.erase(lastWhole.base(), edits_.end());
    while (!edits_.empty()) {
        Edit e = std::move(edits_.back());
        edits_.pop_back();
        if (e.whole) {
            takeText(std::move(e.removed));
        } else {
            // The start comes first because the selection length is counted from it. The selection
            // then covers the inserted bytes, which the removed ones replace.
            setSelectionStart(e.start);
            setSelectionLength(e.insertedLength);
            replaceSelection(e.removed);
        }
    }
    restoring_ = false;
    setSelectionStart(0);
}

std::string Editor::textAtUndoPoint() const {
    std::string t = text();
    for (auto e = edits_.rbegin(); e != edits_.rend(); ++e) {
        if (e->whole) {
            t = e->removed;
            continue;
        }
        // std::string::replace throws when the start is past the end, hence the bound; a length
        // running past the end is cut by replace itself.
        const auto start = static_cast<size_t>(std::min<Pos>(e->start, static_cast<Pos>(t.size())));
        t.replace(start, static_cast<size_t>(e->insertedLength), e->removed);
    }
    return t;
}

}  // namespace vantorel
