// SPDX-License-Identifier: GPL-2.0-or-later
// Undo in the window: the commands' edits and the user's typing, made through the widget,
// are taken back exactly, the mirror in step with the widget throughout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QTextCursor>
#include <algorithm>
#include <random>

#include "app/access_letters.h"
#include "app/document_editor.h"
#include "app/main_window.h"
#include "commands/document_commands.h"
#include "commands/heading_commands.h"
#include "commands/paragraph_commands.h"
#include "commands/program_state.h"
#include "commands/selection_commands.h"
#include "tests/gui/random_edit.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

struct Window {
    test::TempDir dir;
    MainWindow window{Locations::ForProgramDir(dir.path())};
    Window() {
        window.show();
        QApplication::processEvents();
    }
    DocumentEditor& editor() const { return *window.documentEditor(); }
    ProgramState& state() { return window.state(); }

    void key(int code, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(&editor(), &press);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        QApplication::sendEvent(&editor(), &release);
        QApplication::processEvents();
    }
    void type(const char* utf8) {
        for (const QChar c : QString::fromUtf8(utf8)) key(0, QString(c));
    }
    // The user's typing of every kind, at a place of the document.
    void typeAt(Pos where) {
        editor().setSelectionStart(where);
        type("жук ");
        key(Qt::Key_Backspace);
        key(Qt::Key_Return, QStringLiteral("\r"));
        type("≈");  // becomes a character reference on the next turn
        QApplication::processEvents();
        key(Qt::Key_Delete);
        key(Qt::Key_Delete);
    }
    void undo() {
        QAction* entry = nullptr;
        for (QAction* menu : window.menuBar()->actions())
            if (WithoutAccessLetter(menu->text()) == QString::fromUtf8("Редактор"))
                for (QAction* a : menu->menu()->actions())
                    if (WithoutAccessLetter(a->text()) == QString::fromUtf8("Отменить")) entry = a;
        ASSERT_NE(entry, nullptr);
        entry->trigger();
        QApplication::processEvents();
    }
    void expectInStep(const char* where) {
        EXPECT_EQ(std::string(editor().textView()), editor().textFromWidget()) << where;
    }
};

std::string pageOf(std::string_view body) {
    return "x<HTML><HEAD><TITLE>t</TITLE></HEAD>\r\n<body>\r\n" + W(body) + "\r\n</body></HTML>";
}

TEST(WindowUndo, TakesBackACommandAndTheTypingAfterIt) {
    Window w;
    w.editor().setText(
        pageOf("<p>Первый абзац текста</p>\r\n<p>Второй абзац</p>\r\n<p>Третий</p>"));
    const Pos start = w.editor().find(W("абзац"), 0, w.editor().textLength());
    w.editor().setSelectionStart(start);
    w.editor().setSelectionLength(5);
    const std::string before(w.editor().textView());
    WrapSelectionInSpan(w.state(), "color:", "#FF0000");
    ASSERT_NE(w.editor().textView(), before);
    w.typeAt(w.editor().find(W("Второй"), 0, w.editor().textLength()) + 3);
    w.typeAt(start + 2);  // inside the new span
    w.expectInStep("typed");
    EXPECT_EQ(UndoSnapshotText(w.state()), before);
    w.undo();
    EXPECT_EQ(w.editor().textView(), before);
    EXPECT_EQ(w.editor().selectionStart(), 0);
    w.expectInStep("undone");
    // Once more after more typing: the same document.
    w.typeAt(30);
    w.undo();
    EXPECT_EQ(w.editor().textView(), before);
    w.expectInStep("undone again");
}

TEST(WindowUndo, SeveralCommandsInARowGoBackOverTheLastOnly) {
    Window w;
    w.editor().setText(pageOf("<p>Один два три</p>\r\n<p>Четыре пять</p>"));
    w.editor().setSelectionStart(w.editor().find(W("два"), 0, w.editor().textLength()));
    w.editor().setSelectionLength(3);
    WrapSelectionInSpan(w.state(), "font-size:", "12pt");
    w.typeAt(w.editor().find(W("пять"), 0, w.editor().textLength()));
    w.editor().setSelectionStart(w.editor().find(W("Четыре"), 0, w.editor().textLength()) + 2);
    SplitParagraph(w.state());
    w.typeAt(w.editor().textLength() - 20);
    const std::string afterSecond(w.editor().textView());
    w.editor().setSelectionStart(w.editor().find(W("Один"), 0, w.editor().textLength()));
    MakeHeading(w.state(), '2');
    ASSERT_NE(w.editor().textView(), afterSecond);
    w.typeAt(w.editor().find("<h2>", 0, w.editor().textLength()) + 5);
    w.undo();
    EXPECT_EQ(w.editor().textView(), afterSecond);
    w.expectInStep("undone");
}

TEST(WindowUndo, AfterTextToHtmlBringsTheTextBack) {
    Window w;
    const std::string text =
        W("Глава\r\n\r\nПервый абзац,\r\nего вторая строка.\r\n\r\nВторой.\r\n");
    w.editor().setText(text);
    w.window.textToHtmlButton()->click();
    const std::string page(w.editor().textView());
    ASSERT_NE(page, text);
    w.typeAt(static_cast<Pos>(page.size()) - 30);
    w.undo();
    EXPECT_EQ(w.editor().textView(), text);
    w.expectInStep("the text back");
    // And the page after Html-->Text and typing.
    w.window.textToHtmlButton()->click();
    EXPECT_EQ(w.editor().textView(), page);
    w.window.htmlToTextButton()->click();
    w.typeAt(5);
    w.undo();
    EXPECT_EQ(w.editor().textView(), page);
    w.expectInStep("the page back");
}

// Edits the widget makes of itself, its own undo and redo among them: Undo gives the text of
// the snapshot.
TEST(WindowUndo, TakesBackWidgetEditsOfEveryKind) {
    Window w;
    std::mt19937 rng(1251);
    for (int round = 0; round < 10; ++round) {
        w.editor().setText(W("начало\r\nвторая строка\r\n\r\nконец ") + std::string(round, 'a'));
        if (round % 3 == 0) w.editor().setSelectionStart(round);
        TakeUndoSnapshot(w.state());
        const std::string snapshot(w.editor().textView());
        for (int step = 0; step < 60; ++step) {
            test::RandomWidgetEdit(w.editor(), rng);
        }
        EXPECT_EQ(UndoSnapshotText(w.state()), snapshot) << round;
        UndoCommand(w.state());
        EXPECT_EQ(w.editor().textView(), snapshot) << round;
        w.expectInStep("undone");
        if (HasFailure()) break;
    }
}

// A text large enough to go into the widget in pieces comes out of it whole.
TEST(WindowUndo, ALargeTextGoesIntoTheWidgetWhole) {
    Window w;
    // A line break across the first piece's end (1 MB): it must stay one line break.
    std::string text;
    while (text.size() < (1u << 20) - 100) text += std::string(60, 'a') + "\r\n";
    text += std::string((1u << 20) - 1 - text.size(), 'b');
    for (int i = 0; text.size() < (3u << 20); ++i)
        text += "\r\n" + W("Строка номер ") + std::to_string(i) + (i % 7 ? "" : "\r\n");
    w.editor().setText(text);
    const std::string shown = w.editor().textFromWidget();
    const auto differ = std::mismatch(shown.begin(), shown.end(), text.begin(), text.end());
    EXPECT_TRUE(shown == text) << "first difference at " << (differ.first - shown.begin()) << " of "
                               << shown.size() << " and " << text.size();
    EXPECT_TRUE(w.editor().textView() == text);
    EXPECT_FALSE(w.editor().document()->isModified());
    EXPECT_FALSE(w.editor().document()->isUndoAvailable());
    EXPECT_EQ(w.editor().selectionStart(), 0);
}

}  // namespace
}  // namespace vantorel
