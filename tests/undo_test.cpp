// SPDX-License-Identifier: GPL-2.0-or-later
// The document's history: the editor gathers every change (by commands and by typing) into
// steps that go back and forth exactly; "Отменить" walks it to the undo snapshot; the bound
// drops old steps but never what "Отменить" needs.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "commands/conversion_commands.h"
#include "commands/document_commands.h"
#include "commands/heading_commands.h"
#include "commands/menus.h"
#include "commands/paragraph_commands.h"
#include "commands/program_state.h"
#include "commands/selection_commands.h"
#include "convert/page_template.h"
#include "core/text_buffer.h"
#include "settings/settings.h"
#include "tests/support/markup_page.h"

namespace vantorel {
namespace {

using test::MarkupPage;
using test::W;

// Typing as the widget reports it: one character at a time, Backspace and Delete.
void type(Editor& e, std::string_view chars) {
    for (size_t i = 0; i < chars.size(); ++i) {
        const bool lineBreak = chars.substr(i, 2) == "\r\n";
        e.replaceSelection(chars.substr(i, lineBreak ? 2 : 1));
        if (lineBreak) ++i;
    }
}
void backspace(Editor& e, int times) {
    for (int i = 0; i < times; ++i) {
        const Pos at = e.selectionStart();
        e.setSelectionStart(at - 1);
        e.setSelectionLength(1);
        e.replaceSelection({});
    }
}
void deleteForward(Editor& e, int times) {
    for (int i = 0; i < times; ++i) {
        e.setSelectionLength(1);
        e.replaceSelection({});
    }
}

// A command run as the window runs it: one step.
void run(ProgramState& state, const Command& command) { RunCommand(state, command); }

void wrapRed(ProgramState& st) { WrapSelectionInSpan(st, "color:", "#FF0000"); }

TEST(UndoAsEdits, TakesBackACommandAndTheTypingAfterIt) {
    MarkupPage pg(test::PageAround("<p>Первый [абзац] текста</p>\r\n<p>Второй абзац</p>"));
    const std::string before(pg.editor.textView());
    const Pos selected = pg.editor.selectionStart();
    run(pg.state, wrapRed);
    ASSERT_NE(pg.editor.textView(), before);
    // Typing of every kind, far from the span and next to it.
    pg.editor.setSelectionStart(pg.editor.textLength() - 20);
    type(pg.editor, W("новые слова"));
    backspace(pg.editor, 3);
    type(pg.editor, "\r\n");
    pg.editor.setSelectionStart(60);
    deleteForward(pg.editor, 4);
    backspace(pg.editor, 2);
    pg.editor.setSelectionStart(20);
    pg.editor.setSelectionLength(10);
    pg.editor.replaceSelection(W("замена"));
    EXPECT_EQ(UndoSnapshotText(pg.state), before);

    UndoCommand(pg.state);
    EXPECT_EQ(pg.editor.textView(), before);
    // The cursor where the command found it: the selection it styled.
    EXPECT_EQ(pg.editor.selectionStart(), selected);
    EXPECT_EQ(pg.editor.selectionLength(), 5);
    // The snapshot stays: typing again and undoing again gives the same document.
    type(pg.editor, "abc");
    UndoCommand(pg.state);
    EXPECT_EQ(pg.editor.textView(), before);
    UndoCommand(pg.state);
    EXPECT_EQ(pg.editor.textView(), before);
}

// Each command takes its own snapshot: Undo goes back over the last one and what followed it,
// keeping what the commands before it did and the typing between them.
TEST(UndoAsEdits, SeveralCommandsInARowGoBackOverTheLastOnly) {
    MarkupPage pg(test::PageAround("<p>Один [два] три</p>\r\n<p>Четыре пять</p>"));
    run(pg.state, [](ProgramState& st) { WrapSelectionInSpan(st, "font-size:", "12pt"); });
    pg.editor.setSelectionStart(pg.editor.textLength() - 25);
    type(pg.editor, "xyz");
    const std::string afterFirst(pg.editor.textView());
    run(pg.state, SplitParagraph);
    type(pg.editor, "q");
    const std::string afterSecond(pg.editor.textView());
    pg.editor.setSelectionStart(80);
    run(pg.state, [](ProgramState& st) { MakeHeading(st, '2'); });
    ASSERT_NE(pg.editor.textView(), afterSecond);
    type(pg.editor, "w");
    UndoCommand(pg.state);
    EXPECT_EQ(pg.editor.textView(), afterSecond);

    // A command that refuses takes no snapshot and makes no step: Undo still goes back to the
    // last one.
    pg.editor.setSelectionStart(0);
    pg.editor.setSelectionLength(0);
    const size_t steps = pg.editor.stepCount();
    run(pg.state, wrapRed);  // no selection: only a message
    EXPECT_EQ(pg.editor.stepCount(), steps);
    UndoCommand(pg.state);
    EXPECT_EQ(pg.editor.textView(), afterSecond);
    EXPECT_NE(afterFirst, afterSecond);
}

TEST(UndoAsEdits, AfterTextToHtmlBringsTheTextBackAndThenThePage) {
    MarkupPage pg("");
    pg.state.pageTemplate = BuildPageTemplate();
    pg.state.settings = DefaultSettings();
    const std::string text = W("Глава\r\n\r\nАбзац текста,\r\nвторая строка.\r\n");
    pg.editor.setText(text);
    run(pg.state, TextToHtmlCommand);
    const std::string page(pg.editor.textView());
    ASSERT_NE(page, text);
    pg.editor.setSelectionStart(page.size() / 2);
    type(pg.editor, "typed");
    UndoCommand(pg.state);
    EXPECT_EQ(pg.editor.textView(), text);
    // Text-->Html again, then Html-->Text and typing, then Undo: the page comes back whole.
    run(pg.state, TextToHtmlCommand);
    EXPECT_EQ(pg.editor.textView(), page);
    run(pg.state, HtmlToTextCommand);
    type(pg.editor, "more");
    UndoCommand(pg.state);
    EXPECT_EQ(pg.editor.textView(), page);
}

// Typing is gathered word by word: a word with the spaces or the line break after it is a
// step; Backspace and Delete runs are a step each. Every step goes back and forth exactly.
TEST(History, TypingIsAStepAWord) {
    TextBuffer editor(W("старый текст"));
    editor.startFreshHistory();
    editor.setSelectionStart(editor.textLength());
    type(editor, W(" один  два\r\nтри"));
    backspace(editor, 1);
    editor.setSelectionStart(3);
    backspace(editor, 2);
    deleteForward(editor, 2);
    // The text after each step: the backspaces and the deletes at the start are one run.
    const std::vector<std::string> states = {
        W("старый текст"),
        W("старый текст "),
        W("старый текст один  "),
        W("старый текст один  два\r\n"),
        W("старый текст один  два\r\nтр"),
        W("сй текст один  два\r\nтр"),
    };
    ASSERT_EQ(editor.stepsDone(), states.size() - 1);
    EXPECT_EQ(editor.textView(), states.back());
    for (size_t i = states.size() - 1; i-- > 0;) {
        editor.undoStep();
        EXPECT_EQ(editor.textView(), states[i]) << i;
    }
    EXPECT_FALSE(editor.canUndoStep());
    for (size_t i = 1; i < states.size(); ++i) {
        editor.redoStep();
        EXPECT_EQ(editor.textView(), states[i]) << i;
    }
    EXPECT_FALSE(editor.canRedoStep());
}

// A command is one step however many changes it makes, a whole new text among them; one
// that changes nothing (Copy, Select all) makes none. The selection comes back with the step:
// as it was before it on the way back, as the command left it on the way forth.
TEST(History, ACommandIsOneStepAndTheCursorComesBackWithIt) {
    TextBuffer editor("one two three four");
    test::FakeUi ui;
    ProgramState state(editor, ui, Locations{});
    editor.startFreshHistory();
    editor.setSelectionStart(4);
    editor.setSelectionLength(3);
    run(state, [](ProgramState& st) {
        st.editor.replaceSelection("TWO");
        st.editor.setSelectionStart(0);
        st.editor.replaceSelection("[");
        st.editor.takeText(st.editor.text() + "]");
        st.editor.setSelectionStart(9);
    });
    EXPECT_EQ(editor.textView(), "[one TWO three four]");
    for (const Command& none : {Command(CopyCommand), Command(SelectAllCommand)}) run(state, none);
    EXPECT_EQ(editor.stepCount(), 1u);
    UndoStepCommand(state);
    EXPECT_EQ(editor.textView(), "one two three four");
    EXPECT_EQ(editor.selectionStart(), 4);
    EXPECT_EQ(editor.selectionLength(), 3);
    RedoStepCommand(state);
    EXPECT_EQ(editor.textView(), "[one TWO three four]");
    EXPECT_EQ(editor.selectionStart(), 9);
    EXPECT_EQ(editor.selectionLength(), 0);
    // Typing undone: the caret where the typing began; a deletion undone: after what it took.
    editor.setSelectionStart(5);
    type(editor, "xy");
    editor.undoStep();
    EXPECT_EQ(editor.selectionStart(), 5);
    editor.setSelectionStart(14);
    backspace(editor, 3);
    editor.undoStep();
    EXPECT_EQ(editor.textView(), "[one TWO three four]");
    EXPECT_EQ(editor.selectionStart(), 14);
}

// "Отменить" and the walk meet: it goes back (or forth) to the undo point, and the steps it
// went back over can be made again; Отменить шаг goes on from there.
TEST(History, UndoAgreesWithTheWalk) {
    MarkupPage pg(test::PageAround("<p>Один [два] три</p>\r\n<p>Четыре пять</p>"));
    pg.editor.startFreshHistory();
    const std::string start(pg.editor.textView());
    run(pg.state, wrapRed);
    pg.editor.setSelectionStart(pg.editor.textLength() - 25);
    type(pg.editor, "xyz");
    const std::string beforeSplit(pg.editor.textView());
    run(pg.state, SplitParagraph);  // takes the snapshot
    type(pg.editor, W("слово другое"));
    const std::string typed(pg.editor.textView());

    UndoCommand(pg.state);
    EXPECT_EQ(pg.editor.textView(), beforeSplit);
    UndoCommand(pg.state);  // a second time: the same text
    EXPECT_EQ(pg.editor.textView(), beforeSplit);
    // What it went back over comes again step by step.
    RedoStepCommand(pg.state);
    EXPECT_NE(pg.editor.textView(), beforeSplit);
    RedoStepCommand(pg.state);
    RedoStepCommand(pg.state);
    EXPECT_EQ(pg.editor.textView(), typed);
    EXPECT_FALSE(pg.editor.canRedoStep());

    // Walked back past the snapshot, "Отменить" goes forth to it.
    while (pg.editor.canUndoStep()) UndoStepCommand(pg.state);
    EXPECT_EQ(pg.editor.textView(), start);
    UndoCommand(pg.state);
    EXPECT_EQ(pg.editor.textView(), beforeSplit);

    // Back before the command that took it, then typing: the command is gone from the history,
    // and "Отменить" goes back to where the new typing began.
    UndoStepCommand(pg.state);
    const std::string forked(pg.editor.textView());
    type(pg.editor, "new");
    EXPECT_FALSE(pg.editor.canRedoStep());
    UndoCommand(pg.state);
    EXPECT_EQ(pg.editor.textView(), forked);
}

// Before any snapshot "Отменить" leaves the document alone and makes no step; after a batch
// it puts the batch's last page in, as a step that Отменить шаг takes back.
TEST(History, UndoBeforeASnapshotAndAfterABatch) {
    MarkupPage pg("typed text");
    pg.editor.startFreshHistory();
    pg.editor.setSelectionStart(pg.editor.textLength());
    type(pg.editor, " more");
    const size_t steps = pg.editor.stepCount();
    run(pg.state, UndoCommand);
    EXPECT_EQ(pg.editor.textView(), "typed text more");
    EXPECT_EQ(pg.editor.stepCount(), steps);

    SetUndoText(pg.state, "the last page");
    run(pg.state, UndoCommand);
    EXPECT_EQ(pg.editor.textView(), "the last page");
    run(pg.state, UndoCommand);
    EXPECT_EQ(pg.editor.textView(), "the last page");
    EXPECT_EQ(pg.editor.stepCount(), steps + 1);
    UndoStepCommand(pg.state);
    EXPECT_EQ(pg.editor.textView(), "typed text more");
}

// Opening a document begins a new history: nothing to step back to, yet "Отменить" still
// brings back the snapshot of the document before it, as a step of the new history.
TEST(History, OpeningStartsAfresh) {
    MarkupPage pg(test::PageAround("<p>Один [два] три</p>"));
    run(pg.state, wrapRed);
    const std::string snapshot = *UndoSnapshotText(pg.state);
    type(pg.editor, "abc");
    test::WriteBytes(pg.dir.path() / "other.htm", W("<html><body><p>Другой</p></body></html>"));
    run(pg.state,
        [&](ProgramState& st) { OpenHtmlFile(st, (pg.dir.path() / "other.htm").string()); });
    const std::string opened(pg.editor.textView());
    EXPECT_NE(opened.find(W("Другой")), std::string::npos);
    EXPECT_FALSE(pg.editor.canUndoStep());
    EXPECT_EQ(pg.editor.historyBytes(), 0u);
    UndoStepCommand(pg.state);
    EXPECT_EQ(pg.editor.textView(), opened);
    EXPECT_EQ(UndoSnapshotText(pg.state), snapshot);
    run(pg.state, UndoCommand);
    EXPECT_EQ(pg.editor.textView(), snapshot);
    UndoStepCommand(pg.state);
    EXPECT_EQ(pg.editor.textView(), opened);
}

// A step keeps what its changes took away, not the document: a span on a large page costs a
// few bytes; a new whole text keeps the text it replaced.
TEST(History, AStepCostsItsChanges) {
    MarkupPage pg(test::PageAround("<p>Один [два] три</p>\r\n") + std::string(8u << 20, 'x'));
    pg.editor.startFreshHistory();
    run(pg.state, wrapRed);
    EXPECT_LT(pg.editor.historyBytes(), 1000u);
    const std::string before(pg.editor.textView());
    run(pg.state, [](ProgramState& st) { RecodeCommand(st, CodePage::Koi); });
    EXPECT_GE(pg.editor.historyBytes(), before.size());
    UndoCommand(pg.state);
    EXPECT_EQ(pg.editor.textView(), before);
}

// The bound: old steps are dropped, the last one and those since the undo point never;
// too many steps since the point become fewer, "Отменить" still exact.
TEST(History, TheBoundKeepsWhatUndoNeeds) {
    TextBuffer editor("start");
    test::FakeUi ui;
    ProgramState state(editor, ui, Locations{});
    editor.startFreshHistory();
    editor.setHistoryLimits({5, 1u << 20});
    const auto command = [&](const std::string& word) {
        run(state, [word](ProgramState& st) {
            TakeUndoSnapshot(st);
            st.editor.setSelectionStart(st.editor.textLength());
            st.editor.replaceSelection(" " + word);
        });
    };
    for (int i = 0; i < 10; ++i) command("c" + std::to_string(i));
    EXPECT_EQ(editor.stepCount(), 5u);
    for (int i = 0; i < 5; ++i) UndoStepCommand(state);
    EXPECT_EQ(editor.textView(), "start c0 c1 c2 c3 c4");
    EXPECT_FALSE(editor.canUndoStep());
    for (int i = 0; i < 5; ++i) RedoStepCommand(state);

    // Twenty words typed after the snapshot: five steps, and "Отменить" goes all the way.
    command("last");
    const std::string snapshot = *UndoSnapshotText(state);
    for (int i = 0; i < 20; ++i) type(editor, " w" + std::to_string(i));
    EXPECT_EQ(editor.stepCount(), 5u);
    UndoCommand(state);
    EXPECT_EQ(editor.textView(), snapshot);

    // Over the bytes: the newest step and what "Отменить" needs stay, the rest goes.
    editor.setHistoryLimits({100, 3000});
    run(state, [](ProgramState& st) { st.editor.takeText(std::string(4000, 'a')); });
    EXPECT_EQ(editor.stepCount(), 1u);
    run(state, [](ProgramState& st) {
        TakeUndoSnapshot(st);
        st.editor.takeText(std::string(5000, 'b'));
    });
    type(editor, "cd");
    run(state, [](ProgramState& st) { st.editor.takeText(std::string(6000, 'c')); });
    EXPECT_EQ(editor.stepCount(), 3u);
    UndoCommand(state);
    EXPECT_EQ(editor.textView(), std::string(4000, 'a'));
    UndoStepCommand(state);
    EXPECT_EQ(editor.textView(), std::string(4000, 'a'));

    // The steps it keeps by default.
    editor.setHistoryLimits(Editor::kHistoryLimits);
    editor.dropUndoPoint();
    for (size_t i = 0; i <= Editor::kHistoryLimits.steps; ++i)
        run(state, [](ProgramState& st) { st.editor.replaceSelection("x"); });
    EXPECT_EQ(editor.stepCount(), Editor::kHistoryLimits.steps);
}

// Random changes of every kind, commands of several changes, snapshots, steps back and forth
// and "Отменить", against a model: the text after each step kept, and where the point is.
TEST(History, RandomChangesGoBackAndForthExactly) {
    std::mt19937 rng(2026);
    for (int round = 0; round < 40; ++round) {
        TextBuffer editor(std::string(rng() % 200, 'a'));
        test::FakeUi ui;
        ProgramState state(editor, ui, Locations{});
        editor.startFreshHistory();
        std::vector<std::string> texts = {editor.text()};  // after 0, 1, ... steps
        std::optional<size_t> point;
        const auto randomEdit = [&rng](Editor& e) {
            e.setSelectionStart(static_cast<Pos>(rng() % (e.textLength() + 1)));
            e.setSelectionLength(static_cast<Pos>(rng() % 5) - 2);
            std::string t(rng() % 3, 'c');
            for (char& c : t) c = "ab \r\n"[rng() % 5];
            e.replaceSelection(t);
        };
        for (int step = 0; step < 200; ++step) {
            const size_t done = editor.stepsDone();
            bool edited = false;
            switch (rng() % 12) {
                case 0:
                    TakeUndoSnapshot(state);
                    point = done;
                    break;
                case 1:
                    run(state,
                        [&](ProgramState& st) { st.editor.setText(std::string(rng() % 50, 'b')); });
                    edited = true;
                    break;
                case 2:
                    run(state, [&](ProgramState& st) {
                        for (int i = 0; i < 3; ++i) randomEdit(st.editor);
                        st.editor.takeText(st.editor.text() + "tail");
                    });
                    edited = true;
                    break;
                case 3:
                    UndoCommand(state);
                    if (point) {
                        ASSERT_EQ(editor.stepsDone(), *point);
                    }
                    break;
                case 4:
                case 5:
                    UndoStepCommand(state);
                    break;
                case 6:
                    RedoStepCommand(state);
                    break;
                default:
                    randomEdit(editor);
                    edited = true;
                    break;
            }
            // The model after a change: a new step in place of those taken back (the point
            // among them comes back to where they part), or the last step carried on.
            if (edited && editor.stepsDone() == done + 1) {
                texts.resize(done + 1);
                texts.push_back(editor.text());
                if (point && *point > done) point = done;
            } else if (edited) {
                ASSERT_EQ(editor.stepsDone(), done);
                texts[done] = editor.text();
            }
            ASSERT_EQ(editor.textView(), texts[editor.stepsDone()]) << round << " " << step;
            ASSERT_EQ(editor.stepCount(), texts.size() - 1);
            ASSERT_EQ(UndoSnapshotTaken(state), point.has_value());
            if (point) {
                ASSERT_EQ(UndoSnapshotText(state), texts[*point]) << round << " " << step;
            }
        }
        // All the way back and forth again.
        while (editor.canUndoStep()) {
            editor.undoStep();
            ASSERT_EQ(editor.textView(), texts[editor.stepsDone()]) << round;
        }
        while (editor.canRedoStep()) {
            editor.redoStep();
            ASSERT_EQ(editor.textView(), texts[editor.stepsDone()]) << round;
        }
    }
}

}  // namespace
}  // namespace vantorel
