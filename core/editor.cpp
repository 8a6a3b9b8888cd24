// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/editor.h"

#include <algorithm>
#include <utility>

#include "core/gap_buffer.h"

namespace vantorel {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// One key's worth of text: a character or a line break.
bool isKeyUnit(std::string_view bytes) { return bytes.size() == 1 || bytes == "\r\n"; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Bookkeeping.

void Editor::setHistoryLimits(HistoryLimits limits) {
    limits_ = limits;
    keepWithinLimits();
}

void Editor::select(Selection s) {
    setSelectionStart(s.start);
    if (s.length > 0) setSelectionLength(s.length);
}

size_t Editor::costOf(const Edit& e) { return sizeof(Edit) + e.text.capacity(); }

void Editor::addEdit(StepRecord& step, Edit&& edit) {
    const size_t cost = costOf(edit);
    step.edits.push_back(std::move(edit));
    step.bytes += cost;
    bytes_ += cost;
}

void Editor::recount(StepRecord& step) {
    size_t bytes = sizeof(StepRecord);
    for (const Edit& e : step.edits) bytes += costOf(e);
    bytes_ = bytes_ - step.bytes + bytes;
    step.bytes = bytes;
}

void Editor::dropStepsUndone() {
    while (steps_.size() > done_) {
        bytes_ -= steps_.back().bytes;
        steps_.pop_back();
    }
    // The point stood in the steps given up: the nearest place the history still has.
    if (point_ && *point_ > done_) point_ = done_;
}

void Editor::pushStep(StepRecord&& step) {
    dropStepsUndone();
    step.bytes = sizeof(StepRecord);
    for (const Edit& e : step.edits) step.bytes += costOf(e);
    bytes_ += step.bytes;
    steps_.push_back(std::move(step));
    ++done_;
    keepWithinLimits();
}

void Editor::keepWithinLimits() {
    const auto over = [this] { return steps_.size() > limits_.steps || bytes_ > limits_.bytes; };
    // The last step stays, so that whatever was done last can be taken back.
    while (over() && steps_.size() > 1 && done_ > 1) {
        if (!point_ || *point_ > 0) {
            bytes_ -= steps_.front().bytes;
            steps_.pop_front();
            --done_;
            if (point_) --*point_;
            continue;
        }
        // Every step is needed to go back to the undo point: too many of them become fewer,
        // the two oldest one; bytes they keep cannot be given up.
        if (steps_.size() <= limits_.steps) break;
        StepRecord& first = steps_[0];
        StepRecord& second = steps_[1];
        for (Edit& e : second.edits) first.edits.push_back(std::move(e));
        first.after = second.after;
        first.kind = StepKind::Other;
        first.bytes += second.bytes - sizeof(StepRecord);
        bytes_ -= sizeof(StepRecord);
        steps_.erase(steps_.begin() + 1);
        --done_;
    }
}

// ---------------------------------------------------------------------------------------
// Recording.

Editor::StepRecord& Editor::groupStep() {
    if (!groupStepOpen_) {
        groupStepOpen_ = true;
        if (joining_ && done_ == steps_.size() && done_ > 0) {
            runOpen_ = false;
            return steps_.back();
        }
        StepRecord step;
        step.before = groupBefore_;
        pushStep(std::move(step));
        runOpen_ = false;
    }
    return steps_.back();
}

bool Editor::extendTyping(Pos start, Pos length, std::string_view inserted,
                          const std::string& removed) {
    if (!runOpen_ || steps_.empty() || done_ != steps_.size()) return false;
    StepRecord& step = steps_.back();
    Edit& last = step.edits.back();
    const size_t cost = costOf(last);
    const bool typed = length == 0 && isKeyUnit(inserted);
    const bool deleted = inserted.empty() && isKeyUnit(removed);
    if (step.kind == StepKind::Typing) {
        if (typed && start == runEnd_) {
            // Word by word: a word typed after a space or a line break is a step of its own.
            if (isBlank(lastTyped_) && !isBlank(inserted.front())) return false;
            last.length += static_cast<Pos>(inserted.size());
            runEnd_ += static_cast<Pos>(inserted.size());
            lastTyped_ = inserted.back();
        } else if (deleted && start + length == runEnd_ && start >= last.start) {
            last.length -= length;  // backspace over what this run typed
            runEnd_ = start;
            lastTyped_ = start > last.start ? charAt(start - 1) : 0;
        } else {
            return false;
        }
    } else if (step.kind == StepKind::Deleting && deleted) {
        if (start + length == last.start) {  // backspace
            last.text.insert(0, removed);
            last.start = start;
        } else if (start == last.start) {  // delete forward
            last.text += removed;
        } else {
            return false;
        }
        runEnd_ = start;
    } else {
        return false;
    }
    step.after = {runEnd_, 0};
    step.bytes = step.bytes - cost + costOf(last);
    bytes_ = bytes_ - cost + costOf(last);
    keepWithinLimits();
    return true;
}

void Editor::noteReplace(Pos start, Pos length, std::string_view inserted) {
    const TextPieces text = pieces();
    start = std::clamp<Pos>(start, 0, text.size());
    length = std::clamp<Pos>(length, 0, text.size() - start);
    if (applying_) {
        caught_ = text.range(start, length);
        return;
    }
    if (length == 0 && inserted.empty()) return;
    std::string removed = text.range(start, length);
    const auto insertedLength = static_cast<Pos>(inserted.size());
    if (groupDepth_ > 0) {
        addEdit(groupStep(), {start, insertedLength, std::move(removed)});
        return;
    }
    if (extendTyping(start, length, inserted, removed)) return;
    // A change the editor made of itself, outside a group: typing, deleting, or the like.
    StepRecord step;
    const bool typed = isKeyUnit(inserted);
    const bool deleted = inserted.empty() && isKeyUnit(removed);
    step.kind = typed ? StepKind::Typing : deleted ? StepKind::Deleting : StepKind::Other;
    // Before a backspace the caret stood after the character it took.
    step.before = deleted ? Selection{start + length, 0} : Selection{start, length};
    step.after = {start + insertedLength, 0};
    step.edits.push_back({start, insertedLength, std::move(removed)});
    pushStep(std::move(step));
    runOpen_ = typed || deleted;
    runEnd_ = start + (typed ? insertedLength : 0);
    lastTyped_ = typed ? inserted.back() : 0;
}

void Editor::noteReplaceAll(std::string&& old, Pos insertedLength) {
    if (applying_) {
        caught_ = std::move(old);
        return;
    }
    if (old.empty() && insertedLength == 0) return;
    Edit edit{0, insertedLength, std::move(old), true};
    if (groupDepth_ > 0) {
        addEdit(groupStep(), std::move(edit));
        return;
    }
    StepRecord step;
    step.before = selection();
    step.edits.push_back(std::move(edit));
    pushStep(std::move(step));
    runOpen_ = false;
}

void Editor::beginStep() {
    if (groupDepth_++ > 0) return;
    groupBefore_ = selection();
    groupStepOpen_ = false;
}

void Editor::beginJoinedStep() {
    const bool outermost = groupDepth_ == 0;
    beginStep();
    if (outermost) joining_ = true;
}

void Editor::closeGroupStep() {
    if (groupStepOpen_ && !steps_.empty()) steps_.back().after = selection();
    groupStepOpen_ = false;
    runOpen_ = false;
}

void Editor::endStep() {
    if (groupDepth_ == 0 || --groupDepth_ > 0) return;
    closeGroupStep();
    keepWithinLimits();
    joining_ = false;
}

// ---------------------------------------------------------------------------------------
// Walking the history.

void Editor::apply(StepRecord& step, bool back) {
    applying_ = true;
    const auto applyEdit = [this](Edit& e) {
        std::string text = std::move(e.text);
        if (e.whole) {
            takeText(std::move(text));
        } else {
            setSelectionStart(e.start);
            setSelectionLength(e.length);
            replaceSelection(text);
            e.length = static_cast<Pos>(text.size());
        }
        e.text = std::move(caught_);
        caught_.clear();
    };
    if (back)
        for (auto e = step.edits.rbegin(); e != step.edits.rend(); ++e) applyEdit(*e);
    else
        for (Edit& e : step.edits) applyEdit(e);
    applying_ = false;
    recount(step);
}

void Editor::undoStep() {
    closeGroupStep();
    if (done_ == 0) return;
    StepRecord& step = steps_[--done_];
    apply(step, true);
    select(step.before);
}

void Editor::redoStep() {
    closeGroupStep();
    if (done_ == steps_.size()) return;
    StepRecord& step = steps_[done_++];
    apply(step, false);
    select(step.after);
}

void Editor::setUndoPoint() {
    // The point falls between steps: what the open group has done so far is one step, what
    // it does from now on another; typing after this starts a step of its own.
    closeGroupStep();
    point_ = done_;
}

void Editor::goToUndoPoint() {
    if (!point_) return;
    closeGroupStep();
    const size_t target = *point_;
    std::optional<Selection> last;
    while (done_ > target) {
        StepRecord& step = steps_[--done_];
        apply(step, true);
        last = step.before;
    }
    while (done_ < target) {
        StepRecord& step = steps_[done_++];
        apply(step, false);
        last = step.after;
    }
    if (last) select(*last);
}

// The text after steps_[0, target), worked out from the text now on a buffer of its own.
// take: the whole texts the history holds are moved out of it, not copied.
std::string Editor::textAtStep(size_t target, bool take) {
    // The edits to apply in order: back over [target, done_) from the newest, or forth over
    // [done_, target) from the oldest.
    std::vector<Edit*> edits;
    if (target <= done_) {
        for (size_t s = done_; s-- > target;)
            for (auto e = steps_[s].edits.rbegin(); e != steps_[s].edits.rend(); ++e)
                edits.push_back(&*e);
    } else {
        for (size_t s = done_; s < target; ++s)
            for (Edit& e : steps_[s].edits) edits.push_back(&e);
    }
    // From the last whole text on, what came before it does not matter.
    size_t from = 0;
    GapBuffer t;
    for (size_t i = edits.size(); i-- > 0;)
        if (edits[i]->whole) {
            from = i + 1;
            t.take(take ? std::move(edits[i]->text) : std::string(edits[i]->text));
            break;
        }
    if (from == 0) t.take(text());
    for (size_t i = from; i < edits.size(); ++i)
        t.replace(edits[i]->start, edits[i]->length, edits[i]->text);
    return t.release();
}

std::string Editor::textAtUndoPoint() {
    if (!point_) return {};
    return textAtStep(*point_, false);
}

std::optional<std::string> Editor::startFreshHistory() {
    std::optional<std::string> atPoint;
    if (point_) atPoint = textAtStep(*point_, true);
    steps_.clear();
    done_ = 0;
    point_.reset();
    bytes_ = 0;
    groupStepOpen_ = false;
    runOpen_ = false;
    return atPoint;
}

}  // namespace vantorel
