// SPDX-License-Identifier: GPL-2.0-or-later
// The document operations every command uses. Positions are 0-based editor positions,
// counted in bytes of the Windows-1251 text with a line break counting two; -1 is "not found".
//
// Commands read the ranges they need (pieces, textRange, find, findLast) rather than the whole
// text: an implementation may hold the text in two pieces (a gap buffer), and joining them is a
// move of the text. textView is for the commands that do need the whole text at once.
//
// The editor also keeps the document's history: every change of the text (by a command or by
// typing) is noted with the bytes it removed, and the changes are gathered into steps that
// undoStep takes back and redoStep makes again. A step is what a Step group gathers (a
// command, a paste), or a run of typing or of deleting. The undo point marks one place in the
// history, the document as it was when the undo snapshot was taken; goToUndoPoint walks there.
// A step costs the bytes its changes removed (and, once undone, the bytes they had put in),
// never a copy of the document, except for a change of the whole text, which keeps the text
// it replaced.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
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

    // ---- The history of steps.

    // While one lives, every change of the text joins one step, however many changes are
    // made and however many groups are nested: a command run from a menu is one step. A
    // group that changes nothing makes no step.
    class Step {
    public:
        explicit Step(Editor& editor) : editor_(editor) { editor_.beginStep(); }
        ~Step() { editor_.endStep(); }
        Step(const Step&) = delete;
        Step& operator=(const Step&) = delete;

    private:
        Editor& editor_;
    };

    // The most the history keeps: this many steps and about this many bytes of removed and
    // inserted text. The oldest steps are dropped first; the last step and every step since
    // the undo point are always kept.
    struct HistoryLimits {
        size_t steps = 0;
        size_t bytes = 0;
    };
    static constexpr HistoryLimits kHistoryLimits{1000, size_t{64} << 20};
    void setHistoryLimits(HistoryLimits limits);

    bool canUndoStep() const { return done_ > 0; }
    bool canRedoStep() const { return done_ < steps_.size(); }
    // Takes back the last step done, the selection put back as it was before it.
    void undoStep();
    // Makes again the last step taken back, the selection as it was after it.
    void redoStep();
    // The steps kept, done and taken back; those done; the bytes they keep.
    size_t stepCount() const { return steps_.size(); }
    size_t stepsDone() const { return done_; }
    size_t historyBytes() const { return bytes_; }
    // Forgets every step and the undo point: the document as it is now begins a new history.
    // Gives the text of the undo point, taken out of the history where it holds it whole and
    // otherwise worked out from it; nothing without an undo point.
    std::optional<std::string> startFreshHistory();

    // ---- The undo point.

    // Marks the document as it is now as the undo point, dropping the one before. Inside a
    // group that has already changed the text, the changes so far become a step of their own.
    void setUndoPoint();
    // Drops the undo point: nothing to go back to.
    void dropUndoPoint() { point_.reset(); }
    bool hasUndoPoint() const { return point_.has_value(); }
    // Walks the history, back or forth, to the undo point: the document as it was then, the
    // selection as the last step walked over leaves it. Nothing without an undo point.
    void goToUndoPoint();
    // The text at the undo point, worked out on a copy (for checks); empty without one.
    std::string textAtUndoPoint();

protected:
    // Implementations call these before each change of the text.
    // [start, start + length) is about to be replaced by inserted.
    void noteReplace(Pos start, Pos length, std::string_view inserted);
    // The whole text, old, is being replaced by insertedLength bytes; old is kept as it is.
    void noteReplaceAll(std::string&& old, Pos insertedLength);
    // The changes until the matching endStep join the last step, when it is the newest: the
    // editor's own mending of what was just typed.
    void beginJoinedStep();
    void beginStep();
    void endStep();

private:
    // A change in the form that applies it: put text in place of [start, start + length), or,
    // whole, make text the whole text. Applying it turns it into the change that reverses it.
    struct Edit {
        Pos start = 0;
        Pos length = 0;
        std::string text;
        bool whole = false;
    };
    struct Selection {
        Pos start = 0;
        Pos length = 0;
    };
    enum class StepKind { Typing, Deleting, Other };
    struct StepRecord {
        std::vector<Edit> edits;  // in the order made; a step done is taken back from the last
        Selection before, after;
        StepKind kind = StepKind::Other;
        size_t bytes = 0;
    };

    Selection selection() const { return {selectionStart(), selectionLength()}; }
    void select(Selection s);
    bool extendTyping(Pos start, Pos length, std::string_view inserted, const std::string& removed);
    StepRecord& groupStep();
    // Ends the open group's step here (its changes so far) and any run of typing.
    void closeGroupStep();
    void pushStep(StepRecord&& step);
    void dropStepsUndone();
    void keepWithinLimits();
    static size_t costOf(const Edit& e);
    void addEdit(StepRecord& step, Edit&& edit);
    void recount(StepRecord& step);
    void apply(StepRecord& step, bool back);
    std::string textAtStep(size_t target, bool take);

    std::deque<StepRecord> steps_;
    size_t done_ = 0;              // steps_[0, done_) are done, the rest taken back
    std::optional<size_t> point_;  // the undo point: the document after steps_[0, point_)
    size_t bytes_ = 0;
    HistoryLimits limits_ = kHistoryLimits;

    int groupDepth_ = 0;
    bool groupStepOpen_ = false;  // the open group's changes go to steps_.back()
    bool joining_ = false;
    Selection groupBefore_;

    // steps_.back() is a run of typing or deleting the next key may carry on.
    bool runOpen_ = false;
    Pos runEnd_ = 0;      // where the caret stands after the run
    char lastTyped_ = 0;  // the last byte typed in a typing run

    bool applying_ = false;  // the history itself is changing the text
    std::string caught_;     // what the change being applied removed
};

}  // namespace vantorel
