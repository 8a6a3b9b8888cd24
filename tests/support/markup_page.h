// SPDX-License-Identifier: GPL-2.0-or-later
// A short page in a TextBuffer for the markup tests.
//
// The page is written in UTF-8 with "|" where the cursor stands, or "[" and "]" around a
// selection; the marks are removed and the rest becomes the Windows-1251 document. BodyStart
// is set to where "<body" stands, as after a conversion. text() gives the document back in
// UTF-8 so that expectations read like the fixtures.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "commands/menus.h"
#include "commands/program_state.h"
#include "core/cp1251.h"
#include "core/text_buffer.h"
#include "tests/support/fake_ui.h"
#include "tests/support/test_support.h"

namespace vantorel::test {

struct MarkupPage {
    explicit MarkupPage(std::string_view marked)
        : state(editor, ui, Locations::ForProgramDir(dir.path())) {
        std::string plain;
        Pos start = -1, end = -1;
        for (char c : marked) {
            if (c == '|' || c == '[')
                start = static_cast<Pos>(plain.size());
            else if (c == ']')
                end = static_cast<Pos>(plain.size());
            else
                plain += c;
        }
        editor.setText(W(plain));
        // Marks stand before their positions in UTF-8 bytes; count them again in Windows-1251.
        const auto at = [&](Pos utf8Pos) {
            return static_cast<Pos>(W(plain.substr(0, static_cast<size_t>(utf8Pos))).size());
        };
        if (start >= 0) {
            editor.setSelectionStart(at(start));
            if (end >= 0) editor.setSelectionLength(at(end) - at(start));
        }
        state.BodyStart = FindBody(editor);
    }

    std::string text() const { return Cp1251ToUtf8(editor.textView()); }
    std::string undo() const { return Cp1251ToUtf8(UndoSnapshotText(state).value_or("")); }
    bool snapshotTaken() const { return UndoSnapshotTaken(state); }

    TempDir dir;
    TextBuffer editor;
    FakeUi ui;
    ProgramState state;
};

// A small page around body: a head with a title, the body tag with a bgcolor on its own line,
// the body, and the end of the page.
inline std::string PageAround(std::string_view body) {
    return std::string("x<HTML><HEAD><TITLE>Заглавие</TITLE></HEAD>\r\n") +
           "<body bgcolor=\"#FFFFFF\">\r\n" + std::string(body) + "\r\n</body></HTML>";
}

// Runs the entry at path of the main menu (mainMenu) or the context menu on the page, as the
// window runs it: one step of the history.
inline void RunMenuEntry(MarkupPage& pg, bool mainMenu,
                         std::initializer_list<std::string_view> path) {
    static const std::vector<MenuEntry> main = MainMenuTable();
    static const std::vector<MenuEntry> context = ContextMenuTable();
    const MenuEntry* e = FindMenuEntry(mainMenu ? main : context, path);
    ASSERT_TRUE(e && e->command) << *(path.end() - 1);
    RunCommand(pg.state, e->command);
}

}  // namespace vantorel::test
