// SPDX-License-Identifier: GPL-2.0-or-later
// "Заменить все" and "Заменить" on the editor: every range replaced (a few one by one, many
// by the text made afresh, with the same result), ranges that overlap or lie outside left
// out, the caret after the first, and Undo bringing the text back.
#include "commands/find_commands.h"

#include <gtest/gtest.h>

#include "commands/program_state.h"
#include "core/text_buffer.h"
#include "tests/support/fake_ui.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

struct Fixture {
    test::TempDir dir;
    TextBuffer editor;
    test::FakeUi ui;
    ProgramState state{editor, ui, Locations::ForProgramDir(dir.path())};
    explicit Fixture(std::string text) : editor(std::move(text)) {}
};

TEST(ReplaceAllMatches, ReplacesEveryRangeAndUndoBringsTheTextBack) {
    struct Case {
        const char* text;
        std::vector<TextReplacement> ranges;
        const char* after;
        size_t made;
        Pos caret;
    } cases[] = {
        {"a b a", {{0, 1, "xy"}, {4, 1, "z"}}, "xy b z", 2, 2},
        {"a b a", {{0, 1, ""}, {2, 1, "\r\n"}}, " \r\n a", 2, 0},
        {"abc", {{0, 2, "X"}, {1, 2, "Y"}}, "Xc", 1, 1},   // the second overlaps the first
        {"abc", {{1, 1, "X"}, {2, 5, "Y"}}, "aXc", 1, 2},  // the second runs past the end
        {"abc", {{3, 0, "!"}}, "abc!", 1, 4},              // an empty range: an insertion
        {"abc", {}, "abc", 0, 0},
    };
    for (const Case& c : cases) {
        Fixture f(c.text);
        EXPECT_EQ(ReplaceAllMatches(f.state, c.ranges), c.made) << c.text;
        EXPECT_EQ(f.editor.textView(), c.after) << c.text;
        if (c.made == 0) continue;
        EXPECT_EQ(f.editor.selectionStart(), c.caret) << c.text;
        RestoreUndoSnapshot(f.state);
        EXPECT_EQ(f.editor.textView(), c.text) << c.text;
    }
}

TEST(ReplaceAllMatches, ManyRangesGiveWhatFewGive) {
    // Every other character of a long text replaced: far more ranges than are made one by one.
    std::string text, expected;
    std::vector<TextReplacement> ranges;
    for (int i = 0; i < 20000; ++i) {
        text += "ab";
        expected += "<a>b";
        ranges.push_back({2 * i, 1, "<a>"});
    }
    Fixture f(text);
    EXPECT_EQ(ReplaceAllMatches(f.state, ranges), ranges.size());
    EXPECT_EQ(f.editor.textView(), expected);
    EXPECT_EQ(f.editor.selectionStart(), 3);
    RestoreUndoSnapshot(f.state);
    EXPECT_EQ(f.editor.textView(), text);
}

TEST(ReplaceSelectedMatch, ReplacesTheSelectionAndLeavesTheReplacementSelected) {
    Fixture f("one two three");
    f.editor.setSelectionStart(4);
    f.editor.setSelectionLength(3);
    ReplaceSelectedMatch(f.state, "2");
    EXPECT_EQ(f.editor.textView(), "one 2 three");
    EXPECT_EQ(f.editor.selectedText(), "2");
    RestoreUndoSnapshot(f.state);
    EXPECT_EQ(f.editor.textView(), "one two three");
}

}  // namespace
}  // namespace vantorel
