// SPDX-License-Identifier: GPL-2.0-or-later
// Undo carried out as edits: the editor records the changes since the undo snapshot (by
// commands and by typing) and takes them back, which must give exactly the document as it was
// when the snapshot was taken.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "commands/conversion_commands.h"
#include "commands/document_commands.h"
#include "commands/heading_commands.h"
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
    for (const char c : chars) e.replaceSelection(std::string(1, c));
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

TEST(UndoAsEdits, TakesBackACommandAndTheTypingAfterIt) {
    MarkupPage pg(test::PageAround("<p>Первый [абзац] текста</p>\r\n<p>Второй абзац</p>"));
    const std::string before(pg.editor.textView());
    WrapSelectionInSpan(pg.state, "color:", "#FF0000");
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
    // Runs of typing and of deleting are kept as one change each.
    EXPECT_LE(pg.editor.recordedChanges(), 6u);
    EXPECT_EQ(UndoSnapshotText(pg.state), before);

    UndoCommand(pg.state);
    EXPECT_EQ(pg.editor.textView(), before);
    EXPECT_EQ(pg.editor.selectionStart(), 0);
    EXPECT_EQ(pg.editor.selectionLength(), 0);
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
    WrapSelectionInSpan(pg.state, "font-size:", "12pt");
    pg.editor.setSelectionStart(pg.editor.textLength() - 25);
    type(pg.editor, "xyz");
    const std::string afterFirst(pg.editor.textView());
    SplitParagraph(pg.state);
    type(pg.editor, "q");
    const std::string afterSecond(pg.editor.textView());
    pg.editor.setSelectionStart(80);
    MakeHeading(pg.state, '2');
    ASSERT_NE(pg.editor.textView(), afterSecond);
    type(pg.editor, "w");
    UndoCommand(pg.state);
    EXPECT_EQ(pg.editor.textView(), afterSecond);

    // A command that refuses takes no snapshot: Undo still goes back to the last one.
    pg.editor.setSelectionStart(0);
    pg.editor.setSelectionLength(0);
    WrapSelectionInSpan(pg.state, "color:", "red");  // no selection: only a message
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
    TextToHtmlCommand(pg.state);
    const std::string page(pg.editor.textView());
    ASSERT_NE(page, text);
    pg.editor.setSelectionStart(page.size() / 2);
    type(pg.editor, "typed");
    UndoCommand(pg.state);
    EXPECT_EQ(pg.editor.textView(), text);
    // Text-->Html again, then Html-->Text and typing, then Undo: the page comes back whole.
    TextToHtmlCommand(pg.state);
    EXPECT_EQ(pg.editor.textView(), page);
    HtmlToTextCommand(pg.state);
    type(pg.editor, "more");
    UndoCommand(pg.state);
    EXPECT_EQ(pg.editor.textView(), page);
}

// Random edits of every kind the editor has, snapshots taken now and then: Undo always gives
// the text of the last snapshot, and the record says so at every step.
TEST(UndoAsEdits, RandomEditsAreTakenBackExactly) {
    std::mt19937 rng(2026);
    for (int round = 0; round < 40; ++round) {
        TextBuffer editor(std::string(rng() % 200, 'a'));
        test::FakeUi ui;
        ProgramState state(editor, ui, Locations{});
        std::string snapshot;
        bool taken = false;
        for (int step = 0; step < 200; ++step) {
            const Pos length = editor.textLength();
            switch (rng() % 10) {
                case 0:
                    TakeUndoSnapshot(state);
                    snapshot = editor.text();
                    taken = true;
                    break;
                case 1:
                    editor.setText(std::string(rng() % 50, 'b'));
                    break;
                case 2:
                    editor.takeText(editor.text() + "tail");
                    break;
                case 3:
                    UndoCommand(state);
                    if (taken) {
                        ASSERT_EQ(editor.textView(), snapshot) << round << " " << step;
                    }
                    break;
                default: {
                    editor.setSelectionStart(static_cast<Pos>(rng() % (length + 1)));
                    editor.setSelectionLength(static_cast<Pos>(rng() % 5) - 2);
                    std::string t(rng() % 4, 'c');
                    for (char& c : t) c = static_cast<char>('a' + rng() % 26);
                    editor.replaceSelection(t);
                    break;
                }
            }
            ASSERT_EQ(UndoSnapshotTaken(state), taken);
            if (taken) {
                ASSERT_EQ(UndoSnapshotText(state), snapshot) << round << " " << step;
            }
        }
    }
}

}  // namespace
}  // namespace vantorel
