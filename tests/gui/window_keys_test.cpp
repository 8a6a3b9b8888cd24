// SPDX-License-Identifier: GPL-2.0-or-later
// The window from the keyboard: the conversions, "Браузер", F10, "Перейти к строке...",
// Ctrl+0, the context menu's own entries; the editor's look (line numbers, word wrap) and
// the window's size and place kept for the next start; the caret's place and the code page in
// the status line.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "app/access_letters.h"
#include "app/document_editor.h"
#include "app/go_to_line_prompt.h"
#include "app/line_number_gutter.h"
#include "app/main_window.h"
#include "commands/program_state.h"
#include "settings/settings.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

// The fixture keeps the window and its settings file together in one temporary directory. Members
// are destroyed in reverse order, so the window goes before the directory that holds its
// window.conf.
struct Window {
    test::TempDir dir;
    std::unique_ptr<MainWindow> window;
    Window() { open(); }
    // Also called a second time to act out the next start: the same directory and window.conf are
    // used again. The new window is built before the assignment destroys the old one, so a test
    // has to close the old window first for its settings to be on disk in time.
    void open() {
        window =
            std::make_unique<MainWindow>(Locations::ForProgramDir(dir.path()), nullptr,
                                         QString::fromStdString((dir / "window.conf").string()));
        window->show();
        activate();
    }
    // Waits for the window to become active before focusing the editor. A failed wait is recorded
    // but does not stop the test.
    void activate() const {
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        editor()->setFocus();
    }
    DocumentEditor* editor() const { return window->documentEditor(); }
    ProgramState& state() const { return window->state(); }
    // The key goes to the native window handle, not to a chosen widget, so Qt routes it by focus
    // and shortcuts as it would a real key. If another window has become active, the main window
    // is activated first, which also moves the focus back to the editor.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        if (QApplication::activeWindow() != window.get()) activate();
        QTest::keyClick(window->windowHandle(), key, modifiers);
    }
    QAction* entry(const std::vector<const char*>& path) const {
        return FindMenuAction(window->menuBar()->actions(), path);
    }
};

// Runs action, closing each message box it opens; the boxes' texts.
QStringList notices(const std::function<void()>& action) {
    QStringList seen;
    QTimer timer;
    // A message box runs its own event loop inside action(), so nothing after that call could
    // close it. The timer keeps firing in that nested loop and accepts the box from there. An
    // action that opens no box gives an empty list.
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen << box->text();
            box->accept();
        }
    });
    timer.start();
    action();
    return seen;
}

TEST(WindowKeys, ConvertAndPreviewFromTheKeyboard) {
    Window w;
    const std::string text = W("Глава\r\n\r\nПервый абзац.\r\n");
    w.editor()->setText(text);
    w.press(Qt::Key_Return, Qt::ControlModifier);
    // Kept to compare with the second conversion below: removing the tags and converting again
    // must give this very page.
    const std::string page(w.editor()->textView());
    EXPECT_NE(page.find("<body"), std::string::npos);
    EXPECT_TRUE(w.state().documentChanged);
    w.press(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w.editor()->textView().find("<body"), std::string::npos);
    // The keypad's Enter as well.
    w.press(Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(w.editor()->textView(), page);
    // Ctrl+Return on a page says what the button says.
    const QStringList said = notices([&] { w.press(Qt::Key_Return, Qt::ControlModifier); });
    EXPECT_EQ(said, QStringList{QString::fromUtf8("Этот текст является текстом HTML!")});
    // F9 is "Браузер": on a text it says what the button says.
    w.editor()->setText(text);
    QStringList button, key;
    button = notices([&] { w.window->browserButton()->click(); });
    key = notices([&] { w.press(Qt::Key_F9); });
    EXPECT_EQ(key, button);
    // Two empty lists would also be equal, so the count proves that a message was really shown.
    EXPECT_EQ(key.size(), 1);
    EXPECT_EQ(w.editor()->textView(), text);
}

TEST(WindowKeys, F10OpensTheFirstMenu) {
    Window w;
    w.press(Qt::Key_F10);
    QAction* active = w.window->menuBar()->activeAction();
    ASSERT_NE(active, nullptr);
    // The menu's title carries an access letter mark, which is removed before comparing.
    EXPECT_EQ(WithoutAccessLetter(active->text()), QString::fromUtf8("Файл"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return active->menu()->isVisible(); }));
    // Closes the popup while its window still exists.
    active->menu()->close();
}

// Reached from the keyboard alone (F10, the arrows, Return) and closed with Escape: the
// settings dialog, and a message box of "Справка".
TEST(WindowKeys, DialogsAreReachedAndClosedFromTheKeyboard) {
    struct Case {
        int rights;        // from "Файл" along the bar
        bool submenu;      // Return opens the entry's menu, Return again its first entry
        // Qt's class name includes the namespace, hence the qualified name for the program's own
        // dialog.
        const char* seen;  // the class of the window that opens
    } cases[] = {{3, false, "vantorel::SettingsDialog"}, {5, true, "QMessageBox"}};
    for (const Case& c : cases) {
        Window w;
        QString opened;
        bool closed = false;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            // The first modal window alone is handled; once its class name is stored, later ticks
            // do nothing.
            if (!modal || !opened.isEmpty()) return;
            opened = QString::fromLatin1(modal->metaObject()->className());
            QTest::keyClick(modal, Qt::Key_Escape);
            // keyClick delivers the key before it returns, so visibility can be read at once.
            closed = !modal->isVisible();
        });
        // Started before the keys, because the Return that opens a dialog may not come back until
        // that dialog is closed.
        timer.start();
        // F10 opens "Файл"; Escape leaves its menu for the bar, the arrows go along it.
        w.press(Qt::Key_F10);
        ASSERT_NE(QApplication::activePopupWidget(), nullptr);
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        for (int i = 0; i < c.rights; ++i) QTest::keyClick(w.window->menuBar(), Qt::Key_Right);
        QTest::keyClick(w.window->menuBar(), Qt::Key_Return);
        if (c.submenu) {
            QWidget* menu = QApplication::activePopupWidget();
            ASSERT_NE(menu, nullptr) << c.seen;
            QTest::keyClick(menu, Qt::Key_Down);
            QTest::keyClick(menu, Qt::Key_Return);
        }
        // Gives a dialog that opens only from the event loop up to two seconds to appear.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 2000)) << c.seen;
        EXPECT_EQ(opened.toStdString(), c.seen);
        EXPECT_TRUE(closed) << c.seen;
    }
}

TEST(WindowKeys, GoToLineAsksWithTheCaretsLineSelected) {
    Window w;
    w.editor()->setText(W("один\r\nдва\r\nтри\r\nчетыре\r\nпять"));
    w.editor()->setSelectionStart(static_cast<Pos>(W("один\r\n").size()));
    // The rows run in order on one window, each starting where the last left the caret: 2, then 4,
    // then 5 because 99 is past the last line, still 5 after Escape, then 1. The prompts therefore
    // show 2, 4, 5 and 5.
    struct Answer {
        const char* typed;  // nullptr: Escape
        int line;           // where the caret ends, from 1
    } answers[] = {{"4", 4}, {"99", 5}, {nullptr, 5}, {"1", 1}};
    for (const Answer& a : answers) {
        QString shown;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* prompt = qobject_cast<GoToLinePrompt*>(QApplication::activeModalWidget());
            if (!prompt || !shown.isNull()) return;
            shown = prompt->field()->selectedText();
            if (!a.typed) {
                QTest::keyClick(prompt->field(), Qt::Key_Escape);
                return;
            }
            // Typing replaces the selected number. Were it not selected, "4" would be added to the
            // "2" already there.
            QTest::keyClicks(prompt->field(), QString::fromLatin1(a.typed));
            QTest::keyClick(prompt->field(), Qt::Key_Return);
        });
        timer.start();
        // Read before the key is pressed, since the caret has moved by the time the prompt
        // returns.
        const QString current = QString::number(w.editor()->textCursor().blockNumber() + 1);
        w.press(Qt::Key_G, Qt::ControlModifier);
        EXPECT_EQ(shown, current);
        EXPECT_EQ(w.editor()->textCursor().blockNumber() + 1, a.line)
            << (a.typed ? a.typed : "Esc");
        EXPECT_EQ(w.editor()->textCursor().positionInBlock(), 0);
    }
}

TEST(WindowKeys, ContextMenuHeadIsTheEditorsOwnEntries) {
    Window w;
    w.editor()->setText("one two");
    // By position: cut, copy, paste, select all, then a separator. The indexes below depend on
    // this order.
    QList<QAction*> head = w.window->contextMenu()->actions().mid(0, 5);
    ASSERT_EQ(head.size(), 5);
    EXPECT_TRUE(head[4]->isSeparator());
    // Select all, then copy, cut and paste, each from its entry.
    head[3]->trigger();
    EXPECT_EQ(w.editor()->selectedText(), "one two");
    head[1]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("one two"));
    head[0]->trigger();
    EXPECT_EQ(w.editor()->textView(), "");
    // Cut has emptied the editor, so pasting twice gives the text twice with nothing between.
    head[2]->trigger();
    head[2]->trigger();
    EXPECT_EQ(w.editor()->textView(), "one twoone two");
    // Shown over no selection: nothing to cut or copy.
    w.editor()->setSelectionStart(1);
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            w.editor()->viewport()->mapToGlobal(QPoint(5, 5)));
    // The entries are enabled or disabled when the menu is shown, so the event must be delivered
    // before their state is read. Paste stays enabled because the clipboard still holds the cut
    // text.
    QApplication::sendEvent(w.editor()->viewport(), &event);
    EXPECT_FALSE(head[0]->isEnabled());
    EXPECT_FALSE(head[1]->isEnabled());
    EXPECT_TRUE(head[2]->isEnabled());
    w.window->contextMenu()->hide();
}

TEST(WindowKeys, TheLookAndTheWindowsSizeAndPlaceAreKept) {
    Window w;
    // Each Ctrl+Plus adds one point, and a single Ctrl+0 undoes both steps.
    const qreal first = w.editor()->font().pointSizeF();
    w.press(Qt::Key_Plus, Qt::ControlModifier);
    w.press(Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_EQ(w.editor()->font().pointSizeF(), first + 2);
    w.press(Qt::Key_0, Qt::ControlModifier);
    EXPECT_EQ(w.editor()->font().pointSizeF(), first);

    LineNumberGutter* numbers = w.window->lineNumbers();
    EXPECT_TRUE(numbers->isVisible());
    // The text area has to begin to the right of the numbers, not beneath them.
    EXPECT_GT(w.editor()->viewport()->x(), numbers->x());
    w.entry({"Редактор", "Номера строк"})->trigger();
    EXPECT_FALSE(numbers->isVisible());
    EXPECT_EQ(w.editor()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    w.entry({"Редактор", "Перенос строк"})->trigger();
    EXPECT_EQ(w.editor()->lineWrapMode(), QPlainTextEdit::NoWrap);

    w.window->resize(700, 520);
    w.window->move(40, 60);
    // Lets the resize and the move take effect before the geometry is recorded.
    QApplication::processEvents();
    const QRect place = w.window->geometry();
    w.window->close();
    w.open();
    EXPECT_EQ(w.window->geometry(), place);
    EXPECT_FALSE(w.window->lineNumbers()->isVisible());
    EXPECT_EQ(w.editor()->lineWrapMode(), QPlainTextEdit::NoWrap);
    // The check marks must agree with the restored look, or the next click would appear to do the
    // opposite.
    EXPECT_FALSE(w.entry({"Редактор", "Номера строк"})->isChecked());
    EXPECT_FALSE(w.entry({"Редактор", "Перенос строк"})->isChecked());
}

TEST(WindowKeys, StatusLineShowsTheCaretsPlaceAndTheCodePage) {
    Window w;
    EXPECT_EQ(w.window->cursorPlaceLabel()->text(), QString::fromUtf8("Строка 1, столбец 1"));
    EXPECT_EQ(w.window->codePageLabel()->text(), QStringLiteral("Windows-1251"));
    w.editor()->setText(W("один\r\nдва\r\nтри"));
    // The caret stands after two letters of the second line. Columns count from 1, so this is
    // column 3.
    w.editor()->setSelectionStart(static_cast<Pos>(W("один\r\nдв").size()));
    EXPECT_EQ(w.window->cursorPlaceLabel()->text(), QString::fromUtf8("Строка 2, столбец 3"));
    // The messages keep their place.
    EXPECT_EQ(w.window->statusLabel()->text(), QString::fromUtf8("Добро пожаловать!"));
    // The label is checked after a conversion, which is when the newly chosen charset reaches the
    // document.
    w.state().settings.charset = PageCharset::Utf8;
    w.press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(w.window->codePageLabel()->text(), QStringLiteral("UTF-8"));
}

}  // namespace
}  // namespace vantorel
