// SPDX-License-Identifier: GPL-2.0-or-later
// The history in the window: typing, paste, menu commands and the buttons go back and forth
// step by step from the keys and the menu, "Отменить" meets the walk, the cursor comes back
// where the step was, and the mirror stays in step with the widget throughout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <algorithm>
#include <random>
#include <vector>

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
    // Declared before the window, so the directory exists when the window is given its path and is
    // removed after the window is destroyed.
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
    // The entry at path of the main menu, or else of the context menu.
    QAction* entry(const std::vector<const char*>& path) const {
        QAction* a = FindMenuAction(window.menuBar()->actions(), path);
        return a ? a : FindMenuAction(window.contextMenu()->actions(), path);
    }
    void choose(const std::vector<const char*>& path) {
        QAction* a = entry(path);
        ASSERT_NE(a, nullptr) << path.back();
        a->trigger();
        QApplication::processEvents();
    }
    void undo() { choose({"Редактор", "Отменить"}); }
    // Keys pressed as the user presses them, through the window: its shortcuts see them.
    void press(const char* keys) {
        if (QApplication::activeWindow() != &window) {
            window.activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        }
        editor().setFocus();
        const QKeyCombination k = QKeySequence(QString::fromLatin1(keys))[0];
        QTest::keyClick(window.windowHandle(), k.key(), k.keyboardModifiers());
        QApplication::processEvents();
    }
    // The caret's line is in the editor's view.
    bool cursorShown() const {
        return editor().viewport()->rect().contains(editor().cursorRect().center());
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
    w.choose({"Выделенный текст", "Цвет шрифта", "Красный"});
    ASSERT_NE(w.editor().textView(), before);
    w.typeAt(w.editor().find(W("Второй"), 0, w.editor().textLength()) + 3);
    w.typeAt(start + 2);  // inside the new span
    w.expectInStep("typed");
    EXPECT_EQ(UndoSnapshotText(w.state()), before);
    w.undo();
    EXPECT_EQ(w.editor().textView(), before);
    // The cursor where the command found it.
    EXPECT_EQ(w.editor().selectionStart(), start);
    EXPECT_EQ(w.editor().selectionLength(), 5);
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
    w.choose({"Выделенный текст", "Размер шрифта", "12pt"});
    w.typeAt(w.editor().find(W("пять"), 0, w.editor().textLength()));
    w.editor().setSelectionStart(w.editor().find(W("Четыре"), 0, w.editor().textLength()) + 2);
    w.choose({"Разъединить абзацы"});
    w.typeAt(w.editor().textLength() - 20);
    const std::string afterSecond(w.editor().textView());
    w.editor().setSelectionStart(w.editor().find(W("Один"), 0, w.editor().textLength()));
    w.choose({"Вставка", "Заголовок", "H2"});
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
    // The fixed seed repeats the same edits on every run. The rounds share the generator, so a
    // failing round is reached again only by running those before it.
    std::mt19937 rng(1251);
    for (int round = 0; round < 10; ++round) {
        w.editor().setText(W("начало\r\nвторая строка\r\n\r\nконец ") + std::string(round, 'a'));
        // Rounds 0, 3, 6 and 9 start with the cursor at their own number, the others where setText
        // leaves it.
        if (round % 3 == 0) w.editor().setSelectionStart(round);
        // No command runs here, so the snapshot is taken by hand.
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
    // The loop stops at 16911 lines of 62 bytes, 1048482 in all. Adding 93 letters makes 1048575,
    // so the next line's CR is the last byte of the first megabyte and its LF the first of the
    // second.
    text += std::string((1u << 20) - 1 - text.size(), 'b');
    for (int i = 0; text.size() < (3u << 20); ++i)
        text += "\r\n" + W("Строка номер ") + std::to_string(i) + (i % 7 ? "" : "\r\n");
    w.editor().setText(text);
    const std::string shown = w.editor().textFromWidget();
    // Both ends are passed, so texts of different length are compared without running past the
    // shorter. EXPECT_TRUE below keeps megabytes of text out of a failure message, and this
    // position tells where to look.
    const auto differ = std::mismatch(shown.begin(), shown.end(), text.begin(), text.end());
    EXPECT_TRUE(shown == text) << "first difference at " << (differ.first - shown.begin()) << " of "
                               << shown.size() << " and " << text.size();
    EXPECT_TRUE(w.editor().textView() == text);
    EXPECT_FALSE(w.editor().document()->isModified());
    // Loading must not be a step the widget's own undo could take back.
    EXPECT_FALSE(w.editor().document()->isUndoAvailable());
    EXPECT_EQ(w.editor().selectionStart(), 0);
}

// Typing, a paste, menu commands and a button, each a step: Ctrl+Z walks back over all of
// them, Ctrl+Shift+Z and Ctrl+Y forth again, each time to the text as it was.
TEST(WindowHistory, TypingPasteAndCommandsGoBackAndForthFromTheKeys) {
    Window w;
    w.editor().setText(pageOf("<p>Один два три</p>\r\n<p>Четыре пять шесть</p>"));
    w.editor().startFreshHistory();
    std::vector<std::string> texts = {std::string(w.editor().textView())};
    const auto done = [&] {
        texts.emplace_back(w.editor().textView());
        w.expectInStep("done");
    };
    const auto at = [&](const char* word) {
        return w.editor().find(W(word), 0, w.editor().textLength());
    };
    w.editor().setSelectionStart(at("два"));
    w.type("жук ");
    done();
    w.editor().setSelectionStart(at("три"));
    w.editor().setSelectionLength(3);
    w.choose({"Выделенный текст", "Стиль шрифта", "Курсив"});
    done();
    QGuiApplication::clipboard()->setText(QString::fromUtf8("вставка\nв две строки"));
    w.editor().setSelectionStart(at("пять"));
    w.press("Ctrl+V");
    done();
    w.editor().setSelectionStart(at("Четыре") + 2);
    w.choose({"Абзац", "Размер шрифта", "14pt"});
    done();
    w.window.htmlToTextButton()->click();
    QApplication::processEvents();
    done();
    w.editor().setSelectionStart(0);
    w.type("слово");
    done();
    ASSERT_EQ(w.editor().stepsDone(), texts.size() - 1);

    // The editor leaves the keys to the window's entries.
    QSignalSpy back(w.entry({"Редактор", "Отменить шаг"}), &QAction::triggered);
    QSignalSpy forth(w.entry({"Редактор", "Повторить"}), &QAction::triggered);
    for (size_t i = texts.size() - 1; i-- > 0;) {
        w.press("Ctrl+Z");
        EXPECT_EQ(w.editor().textView(), texts[i]) << i;
        w.expectInStep("back");
    }
    w.press("Ctrl+Z");  // nothing before the first step
    EXPECT_EQ(w.editor().textView(), texts[0]);
    for (size_t i = 1; i < texts.size(); ++i) {
        w.press(i % 2 ? "Ctrl+Shift+Z" : "Ctrl+Y");
        EXPECT_EQ(w.editor().textView(), texts[i]) << i;
        w.expectInStep("forth");
    }
    EXPECT_EQ(back.count(), static_cast<int>(texts.size()));
    EXPECT_EQ(forth.count(), static_cast<int>(texts.size()) - 1);
    // The menu's entries do the same.
    w.choose({"Редактор", "Отменить шаг"});
    EXPECT_EQ(w.editor().textView(), texts[texts.size() - 2]);
    w.choose({"Редактор", "Повторить"});
    EXPECT_EQ(w.editor().textView(), texts.back());
}

// "Отменить" and "Отмена (Undo)" go back to the snapshot through the history: what they went
// back over comes again with Ctrl+Shift+Z, and the cursor stands where each step was, in view.
TEST(WindowHistory, UndoMeetsTheWalkAndTheCursorComesBackInView) {
    Window w;
    std::string body;
    for (int i = 0; i < 400; ++i) body += "<p>Абзац номер " + std::to_string(i) + "</p>\r\n";
    w.editor().setText(pageOf(body));
    w.editor().startFreshHistory();
    const Pos word = w.editor().find(W("номер 200"), 0, w.editor().textLength());
    w.editor().setSelectionStart(word);
    w.editor().setSelectionLength(5);
    const std::string before(w.editor().textView());
    w.choose({"Выделенный текст", "Стиль шрифта", "Утолщенный"});
    const std::string styled(w.editor().textView());
    w.editor().setSelectionStart(w.editor().textLength() - 30);
    w.type("конец");
    const std::string typed(w.editor().textView());
    const Pos typedEnd = w.editor().selectionStart();

    for (const std::vector<const char*>& undo :
         {std::vector<const char*>{"Редактор", "Отменить"}, {"Отмена (Undo)"}}) {
        w.editor().setSelectionStart(0);
        QApplication::processEvents();
        w.choose(undo);
        EXPECT_EQ(w.editor().textView(), before) << undo.back();
        EXPECT_EQ(w.editor().selectionStart(), word) << undo.back();
        EXPECT_EQ(w.editor().selectionLength(), 5) << undo.back();
        EXPECT_TRUE(w.cursorShown()) << undo.back();
        w.press("Ctrl+Shift+Z");
        EXPECT_EQ(w.editor().textView(), styled);
        w.press("Ctrl+Shift+Z");
        EXPECT_EQ(w.editor().textView(), typed);
        EXPECT_EQ(w.editor().selectionStart(), typedEnd);
        EXPECT_TRUE(w.cursorShown());
    }
    // Back past the snapshot, "Отменить" comes forth to it.
    w.press("Ctrl+Z");
    w.press("Ctrl+Z");
    w.press("Ctrl+Z");
    EXPECT_EQ(w.editor().textView(), before);
    w.undo();
    EXPECT_EQ(w.editor().textView(), before);
    w.expectInStep("at the snapshot");
}

// Copy, Select all, Save and the preview change nothing and make no step; opening a file
// begins a new history, and the widget keeps no history of its own.
TEST(WindowHistory, OnlyChangesAreStepsAndOpeningStartsAfresh) {
    Window w;
    w.editor().setText(pageOf("<p>Один два</p>"));
    w.editor().setSelectionStart(w.editor().textLength() - 20);
    w.type("ab");
    const size_t steps = w.editor().stepCount();
    w.state().CurrentFileName = (w.dir.path() / "saved.htm").string();
    w.choose({"Редактор", "Копировать"});
    w.choose({"Редактор", "Выделить все"});
    w.choose({"Файл", "Сохранить"});
    w.choose({"Редактор", "Просмотр"});
    w.choose({"Редактор", "Просмотр"});
    EXPECT_EQ(w.editor().stepCount(), steps);
    EXPECT_TRUE(w.editor().canUndoStep());

    test::WriteBytes(w.dir.path() / "other.htm", pageOf("<p>Другой</p>"));
    w.window.startWithFiles({(w.dir.path() / "other.htm").string()});
    const std::string opened(w.editor().textView());
    ASSERT_NE(opened.find(W("Другой")), std::string::npos);
    EXPECT_FALSE(w.editor().canUndoStep());
    w.press("Ctrl+Z");
    EXPECT_EQ(w.editor().textView(), opened);
    w.expectInStep("opened");

    // Text-->Html and Html-->Text are steps; the widget has no undo of its own to offer.
    w.window.htmlToTextButton()->click();
    w.type("x");
    w.window.textToHtmlButton()->click();
    QApplication::processEvents();
    EXPECT_FALSE(w.editor().document()->isUndoRedoEnabled());
    EXPECT_FALSE(w.editor().document()->isUndoAvailable());
    w.press("Ctrl+Z");
    w.press("Ctrl+Z");
    w.press("Ctrl+Z");
    EXPECT_EQ(w.editor().textView(), opened);
    w.expectInStep("opened again");
}

// The bound on the real widget: many words typed after a command leave no more steps than
// the bound, yet "Отменить" goes back over all of them exactly and "Повторить" brings them
// all again.
TEST(WindowHistory, TheBoundKeepsWhatUndoNeeds) {
    Window w;
    w.editor().setText(pageOf("<p>Один два три</p>"));
    w.editor().setHistoryLimits({8, 1u << 20});
    w.editor().setSelectionStart(w.editor().find(W("два"), 0, w.editor().textLength()));
    w.editor().setSelectionLength(3);
    const std::string before(w.editor().textView());
    w.choose({"Выделенный текст", "Стиль шрифта", "Подчеркнутый"});
    w.editor().setSelectionStart(w.editor().find("</p>", 0, w.editor().textLength()));
    for (int i = 0; i < 30; ++i) {
        w.type("слово ");
        if (i % 7 == 0) w.key(Qt::Key_Return, QStringLiteral("\r"));
    }
    const std::string typed(w.editor().textView());
    ASSERT_NE(typed.find(W("слово \r\nслово")), std::string::npos);
    EXPECT_EQ(w.editor().stepCount(), 8u);
    w.undo();
    EXPECT_EQ(w.editor().textView(), before);
    w.expectInStep("back at the snapshot");
    while (w.editor().canRedoStep()) w.press("Ctrl+Shift+Z");
    EXPECT_EQ(w.editor().textView(), typed);
    w.expectInStep("all again");
}

}  // namespace
}  // namespace vantorel
