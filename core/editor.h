// SPDX-License-Identifier: GPL-2.0-or-later
// The document operations every command uses. Positions are 0-based editor positions,
// counted in bytes of the Windows-1251 text with a line break counting two; -1 is "not found".
//
// Commands read the ranges they need (pieces, textRange, find, findLast) rather than the whole
// text: an implementation may hold the text in two pieces (a gap buffer), and joining them is a
// move of the text. textView is for the commands that do need the whole text at once.
//
// The editor also keeps the undo record: from the undo point on, every change of the text
// (by a command or by typing) is noted with the bytes it removed, and undoToPoint takes the
// changes back in reverse order.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/text.h"
#include "core/text_pieces.h"

namespace vantorel {

class Editor {
public:
    virtual ~Editor() = default;

    // The whole document, Windows-1251 with CR LF line breaks, in one run. The view stays
    // valid until the next change of the document.
    virtual std::string_view textView() const = 0;
    // The whole document as it is held, without joining it; valid until the next change.
    virtual TextPieces pieces() const = 0;
    std::string text() const { return pieces().range(0, textLength()); }
    virtual void setText(std::string_view text) = 0;
    // As setText, taking the text's memory.
    virtual void takeText(std::string&& text) { setText(text); }
    Pos textLength() const { return pieces().size(); }
    // The bytes of [start, start + length), clamped to the text.
    std::string textRange(Pos start, Pos length) const { return pieces().range(start, length); }
    // The byte at p; '\0' outside the text.
    char charAt(Pos p) const { return pieces().at(p); }

    // The cursor: the start of the selection.
    virtual Pos selectionStart() const = 0;
    // Puts the caret at p (clamped to the text) with an empty selection.
    virtual void setSelectionStart(Pos p) = 0;
    // Selects from the selection start to start + n; when start + n is negative the
    // selection runs to the end of the text.
    virtual void setSelectionLength(Pos n) = 0;
    virtual Pos selectionLength() const = 0;
    std::string selectedText() const { return textRange(selectionStart(), selectionLength()); }
    // Replaces the selection by t and puts the caret after the inserted text.
    virtual void replaceSelection(std::string_view t) = 0;

    // First occurrence of t starting in [from, to], letter case ignored; -1 when none.
    Pos find(std::string_view t, Pos from, Pos to) const { return pieces().find(t, from, to); }
    // Last occurrence of t starting in [from, to], letter case ignored; -1 when none.
    Pos findLast(std::string_view t, Pos from, Pos to) const {
        return pieces().findLast(t, from, to);
    }

    // Starts a new undo record at the document as it is now, dropping the one before.
    void setUndoPoint();
    // Drops the undo record: nothing to go back to.
    void dropUndoPoint();
    bool hasUndoPoint() const { return undoPoint_; }
    // Puts the document back as it was at the undo point, the caret at the start, by taking
    // back the changes since then. The point stays: changes after this are recorded anew.
    void undoToPoint();
    // The text undoToPoint would give, worked out on a copy (for checks; costs the whole text).
    std::string textAtUndoPoint() const;
    // The number of changes recorded since the undo point, after merging runs of typing.
    size_t recordedChanges() const { return edits_.size(); }

protected:
    // Implementations call these before each change of the text. Whether the change is
    // recorded at all.
    bool recording() const { return undoPoint_ && !restoring_; }
    // [start, start + length) is about to be replaced by insertedLength bytes.
    void noteReplace(Pos start, Pos length, Pos insertedLength);
    // The whole text, old, is being replaced by insertedLength bytes; old is kept as it is.
    void noteReplaceAll(std::string&& old, Pos insertedLength);

private:
    struct Edit {
        Pos start = 0;
        Pos insertedLength = 0;
        std::string removed;
        bool whole = false;  // the whole text was replaced
    };
    std::vector<Edit> edits_;
    bool undoPoint_ = false;
    bool restoring_ = false;
};

}  // namespace vantorel
