// SPDX-License-Identifier: GPL-2.0-or-later
// The find bar in the window: letter case, whole words, regular expressions, the count, the
// search going round the ends, its keys, "Заменить" and "Заменить все" (one command, taken
// back whole by "Отменить"), a long search going in turns that Escape stops; and the
// regular-expression scan against one match over the whole text.
#include "app/find_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QSplitter>
#include <QTest>
#include <functional>

#include "app/access_letters.h"
#include "app/document_editor.h"
#include "app/main_window.h"
#include "app/regex_scan.h"
#include "commands/program_state.h"
#include "core/text_buffer.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

// A real main window over a folder of its own, shared by the find bar tests. `dir` is declared
// before `window` so that it is destroyed after it: the window must be gone before the folder with
// its settings and window.conf is removed.
struct Window {
    test::TempDir dir;
    std::unique_ptr<MainWindow> window;
    Window() {
        window =
            std::make_unique<MainWindow>(Locations::ForProgramDir(dir.path()), nullptr,
                                         QString::fromStdString((dir / "window.conf").string()));
        window->show();
        window->activateWindow();
        // Focus and key checks mean something only in an active window. This is EXPECT and not
        // ASSERT because a fatal assertion returns from its function, which GoogleTest does not
        // allow in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    DocumentEditor* editor() const { return window->documentEditor(); }
    FindBar* bar() const { return window->findBar(); }
    QString message() const { return bar()->messageLabel()->text(); }
    void press(const char* keys) const {
        // Only the first combination of the sequence is used, so a chord of several strokes would
        // be cut to its first.
        const QKeyCombination k = QKeySequence(QString::fromLatin1(keys))[0];
        // The key goes to the window and not to a chosen widget, so shortcuts and the current
        // focus decide who gets it, as with a real keyboard.
        QTest::keyClick(window->windowHandle(), k.key(), k.keyboardModifiers());
    }
    // Lets a search or a count going on in turns run to its end.
    void settle() const {
        // The rounds are bounded so that a search that never ends fails the checks after it
        // instead of hanging the run.
        for (int i = 0; i < 100000 && bar()->busy(); ++i) QApplication::processEvents();
    }
    void trigger(const char* menu, const char* entry) const {
        QAction* a = FindMenuAction(window->menuBar()->actions(), {menu, entry});
        // The fatal assertion leaves only this helper; the calling test goes on, and its own
        // checks then run without the command.
        ASSERT_NE(a, nullptr) << entry;
        a->trigger();
    }
};

// Characters typed into a field one by one, as the keyboard gives them.
void typeInto(QWidget* field, const char* utf8) {
    // Goes by UTF-16 units, so a character beyond the basic plane would arrive as two key presses.
    // The key code is 0 and the text alone carries the character. Unlike setText(), such events
    // make QLineEdit emit textEdited.
    for (const QChar c : QString::fromUtf8(utf8)) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(field, &release);
    }
}

// Each row is one search from a caret. A match that begins at the caret counts going forward
// ("|[Мороз] и мороз"), but going back it does not: "сон [сон] |сон" gives the second word, not
// the third. An empty match at the caret is passed over: in "a\n|b\n[]c" the caret already stands
// at a line start, yet "^" must give the next line, or repeated searches would never move.
TEST(FindBar, FindsWithEachOptionAndSaysTheCountAndTheWrap) {
    // In `text`, "|" marks the caret before the search and the brackets mark the selection
    // expected after it; a text without brackets expects no match. "&#8776;" is how the document
    // holds "≈", so a needle of one character must select all seven characters of the reference.
    struct Case {
        const char* text;
        const char* needle;
        bool matchCase, wholeWords, regex, backward;
        const char* message;
    } cases[] = {
        {"|[Мороз] и мороз", "мороз", false, false, false, false, "Совпадений: 2"},
        {"|Мороз и [мороз]", "мороз", true, false, false, false, "Совпадений: 1"},
        {"|сонный, [сон].", "сон", false, true, false, false, "Совпадений: 1"},
        {"[Сон] сонный|", "сон", false, false, false, false, "Совпадений: 2; Продолжено с начала"},
        {"сон [сон] |сон", "сон", false, false, false, true, "Совпадений: 3"},
        {"|сон сон [сон]", "сон", false, false, false, true, "Совпадений: 3; Продолжено с конца"},
        {"|a [&#8776;] b", "≈", false, false, false, false, "Совпадений: 1"},
        {"|abc", "x", false, false, false, false, "Совпадений: 0; Не найдено"},
        {"|a1 [23] b4", "\\d{2}", false, false, true, false, "Совпадений: 1"},
        {"|x [ПРИВЕТ] привет", "привет", false, false, true, false, "Совпадений: 2"},
        {"|x ПРИВЕТ [привет]", "привет", true, false, true, false, "Совпадений: 1"},
        {"|приветствие [привет]!", "привет", false, true, true, false, "Совпадений: 1"},
        {"|один[\nдва]", "\\nдва", false, false, true, false, "Совпадений: 1"},
        {"a\n|b\n[]c", "^", false, false, true, false, "Совпадений: 3"},
        {"|один [два\nтри] четыре", "два$\\s^три", false, false, true, false, "Совпадений: 1"},
        {"[x1] x2 x3|", "x\\d", false, false, true, false, "Совпадений: 3; Продолжено с начала"},
        {"|x1 x2 [x3]", "x\\d", false, false, true, true, "Совпадений: 3; Продолжено с конца"},
        {"|abc", "(", false, false, true, false, ""},
    };
    // One window serves all the rows, so options and needle stay from row to row; that is why the
    // loop sets every one of them each time.
    Window w;
    for (const Case& c : cases) {
        const test::MarkedText m = test::ParseMarked(c.text);
        // The text goes in before the caret, because the caret's offset belongs to the new text.
        w.editor()->setText(m.text);
        w.editor()->setSelectionStart(m.caret);
        w.bar()->openFind();
        w.bar()->matchCaseBox()->setChecked(c.matchCase);
        w.bar()->wholeWordsBox()->setChecked(c.wholeWords);
        w.bar()->regexBox()->setChecked(c.regex);
        // Set after openFind(), which may fill the field from the selection.
        w.bar()->findField()->setText(QString::fromUtf8(c.needle));
        if (c.backward)
            w.bar()->findPrevious();
        else
            w.bar()->findNext();
        // Both the selection and the count in the message may come in later turns, so nothing is
        // compared before this.
        w.settle();
        if (m.start >= 0) {
            EXPECT_EQ(w.editor()->selectionStart(), m.start) << c.text;
            EXPECT_EQ(w.editor()->selectionLength(), m.length) << c.text;
        } else {
            // A search that finds nothing, or an expression that is not valid, must leave the
            // caret where it was and select nothing.
            EXPECT_EQ(w.editor()->selectionStart(), m.caret) << c.text;
            EXPECT_EQ(w.editor()->selectionLength(), 0) << c.text;
        }
        // A row without a message expects the complaint about the expression, compared by its
        // opening words only.
        if (*c.message)
            EXPECT_EQ(w.message().toStdString(), c.message) << c.text;
        else
            EXPECT_TRUE(w.message().startsWith(QString::fromUtf8("Ошибка в выражении: ")))
                << w.message().toStdString();
    }
}

// The steps build on each other: each starts from the selection and needle the one before it left.
// W() gives one byte for each Cyrillic letter, so offsets are plain character counts; the three
// "слово" stand at 0, 12 and 21.
TEST(FindBar, KeysOpenFindAsTypedGoBothWaysAndEscapeLeavesTheMatch) {
    Window w;
    w.editor()->setText(W("слово и ещё слово, и слово"));
    // Ctrl+F takes the selection as what to look for.
    w.editor()->setSelectionStart(0);
    w.editor()->setSelectionLength(static_cast<Pos>(W("слово").size()));
    w.press("Ctrl+F");
    ASSERT_TRUE(w.bar()->isVisible());
    EXPECT_EQ(w.bar()->findField()->text(), QString::fromUtf8("слово"));
    EXPECT_TRUE(w.bar()->findField()->hasFocus());
    EXPECT_FALSE(w.bar()->replaceField()->isVisible());
    EXPECT_LT(w.window->previewSplitter()->geometry().bottom(), w.bar()->geometry().top());
    // QRect::bottom() is top + height - 1, so a bar that touches the lower edge ends at height -
    // 1.
    EXPECT_EQ(w.bar()->geometry().bottom(), w.window->clientArea()->height() - 1);

    // Typed into the field: found as it grows, from the selection's start.
    w.editor()->setSelectionStart(2);
    w.bar()->findField()->clear();
    typeInto(w.bar()->findField(), "и");
    EXPECT_EQ(w.editor()->selectedText(), W("и"));
    EXPECT_EQ(w.editor()->selectionStart(), static_cast<Pos>(W("слово ").size()));
    typeInto(w.bar()->findField(), " сл");
    EXPECT_EQ(w.editor()->selectionStart(), static_cast<Pos>(W("слово и ещё слово, ").size()));
    w.settle();
    QTest::qWait(400);  // the count waits for typing to pause
    EXPECT_EQ(w.message().toStdString(), "Совпадений: 1");

    w.bar()->findField()->setText(QString::fromUtf8("слово"));
    const Pos second = static_cast<Pos>(W("слово и ещё ").size());
    const Pos third = static_cast<Pos>(W("слово и ещё слово, и ").size());
    // Offset 1 is already past the start of the first "слово", so Return must go to the one at 12,
    // not to 0.
    w.editor()->setSelectionStart(1);
    QTest::keyClick(w.bar()->findField(), Qt::Key_Return);
    EXPECT_EQ(w.editor()->selectionStart(), second);
    w.press("F3");
    EXPECT_EQ(w.editor()->selectionStart(), third);
    QTest::keyClick(w.bar()->findField(), Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(w.editor()->selectionStart(), second);
    w.press("Shift+F3");
    EXPECT_EQ(w.editor()->selectionStart(), 0);

    QTest::keyClick(w.bar()->findField(), Qt::Key_Escape);
    EXPECT_FALSE(w.bar()->isVisible());
    EXPECT_TRUE(w.editor()->hasFocus());
    // Closing the bar keeps the match selected, and the F3 below depends on that: it goes on from
    // the match at 0 to the one at 12.
    EXPECT_EQ(w.editor()->selectedText(), W("слово"));
    EXPECT_EQ(w.window->previewSplitter()->geometry().bottom(),
              w.window->clientArea()->height() - 1);

    // F3 with the bar closed finds on with what it held; Ctrl+H shows the replacement.
    w.press("F3");
    EXPECT_EQ(w.editor()->selectionStart(), second);
    EXPECT_TRUE(w.bar()->isVisible());
    // Finding on with F3 shows the bar again but leaves the focus in the text, unlike Ctrl+F and
    // Ctrl+H, which move it to a field.
    EXPECT_TRUE(w.editor()->hasFocus());
    w.press("Ctrl+H");
    EXPECT_TRUE(w.bar()->replaceField()->isVisible());
    EXPECT_TRUE(w.bar()->replaceField()->hasFocus());
}

// Covers how replacements are built: "\2 у \1" turns "a@b" into "b у a", "\n" in a regular
// expression's replacement becomes a line break, "^" inserts at three empty matches, and "≈" goes
// into the document as "&#8776;".
TEST(FindBar, ReplaceAllIsOneCommandThatUndoTakesBackWhole) {
    struct Case {
        const char* text;
        const char* needle;
        const char* replacement;
        bool matchCase, wholeWords, regex;
        const char* after;
        const char* message;
    } cases[] = {
        {"Кот и кот, котёнок", "кот", "пёс", false, true, false, "пёс и пёс, котёнок",
         "Заменено: 2"},
        {"Кот и кот", "кот", "≈", true, false, false, "Кот и &#8776;", "Заменено: 1"},
        {"a@b, cc@dd", "(\\w+)@(\\w+)", "\\2 у \\1", false, false, true, "b у a, dd у cc",
         "Заменено: 2"},
        {"раз\nдва\nтри", "^", "> ", false, false, true, "> раз\n> два\n> три", "Заменено: 3"},
        {"раз\nдва", "\\n", " ", false, false, true, "раз два", "Заменено: 1"},
        {"раз два", " ", "\\n", false, false, true, "раз\nдва", "Заменено: 1"},
        {"нет", "да", "x", false, false, false, "нет", "Заменено: 0"},
    };
    for (const Case& c : cases) {
        // A new window for each row, so that the undo below can only take back this row's
        // replacement.
        Window w;
        const std::string before = test::ParseMarked(c.text).text;
        w.editor()->setText(before);
        w.bar()->openReplace();
        w.bar()->matchCaseBox()->setChecked(c.matchCase);
        w.bar()->wholeWordsBox()->setChecked(c.wholeWords);
        w.bar()->regexBox()->setChecked(c.regex);
        w.bar()->findField()->setText(QString::fromUtf8(c.needle));
        w.bar()->replaceField()->setText(QString::fromUtf8(c.replacement));
        w.bar()->replaceAll();
        w.settle();
        EXPECT_EQ(w.editor()->textView(), test::ParseMarked(c.after).text) << c.text;
        // Only the start is compared, so the message may say more after the number.
        EXPECT_TRUE(w.message().startsWith(QString::fromUtf8(c.message)))
            << w.message().toStdString();
        // The editor's own view of the text and the text read back from the widget must still
        // agree after many changes made at once.
        EXPECT_EQ(std::string(w.editor()->textView()), w.editor()->textFromWidget());
        // One undo has to bring back the whole text even where three places were changed.
        w.trigger("Редактор", "Отменить");
        EXPECT_EQ(w.editor()->textView(), before) << c.text;
    }
}

// Replacing acts only if the selection is a match under the present options; otherwise the call
// just finds the next one. So each replaceOne() here depends on the selection left by the step
// before.
TEST(FindBar, ReplaceChangesTheSelectedMatchOnlyThenSelectsTheNext) {
    Window w;
    w.editor()->setText(W("кот, Кот, кот"));
    w.bar()->openReplace();
    w.bar()->findField()->setText(QString::fromUtf8("кот"));
    w.bar()->replaceField()->setText(QString::fromUtf8("пёс"));
    // The caret alone is no match: the first replacement only finds.
    w.editor()->setSelectionStart(0);
    QTest::keyClick(w.bar()->replaceField(), Qt::Key_Return);
    EXPECT_EQ(w.editor()->textView(), W("кот, Кот, кот"));
    EXPECT_EQ(w.editor()->selectionStart(), 0);
    EXPECT_EQ(w.editor()->selectionLength(), 3);
    w.bar()->replaceOne();
    EXPECT_EQ(w.editor()->textView(), W("пёс, Кот, кот"));
    // The next match is already selected after a replacement: "Кот" at 5, since letter case is
    // still ignored here.
    EXPECT_EQ(w.editor()->selectionStart(), static_cast<Pos>(W("пёс, ").size()));
    w.bar()->matchCaseBox()->setChecked(true);
    w.bar()->replaceOne();  // "Кот" is no match with letter case: found on
    EXPECT_EQ(w.editor()->textView(), W("пёс, Кот, кот"));
    // The selected "Кот" stopped being a match when the box was checked, so it stays as it is and
    // the selection goes on to "кот" at 10.
    EXPECT_EQ(w.editor()->selectionStart(), static_cast<Pos>(W("пёс, Кот, ").size()));
    w.bar()->replaceOne();
    EXPECT_EQ(w.editor()->textView(), W("пёс, Кот, пёс"));
    // A regular expression's groups.
    w.editor()->setText(W("2027-01-03"));
    w.bar()->regexBox()->setChecked(true);
    w.bar()->findField()->setText(QStringLiteral("(\\d+)-(\\d+)-(\\d+)"));
    w.bar()->replaceField()->setText(QStringLiteral("\\3.\\2.\\1"));
    w.editor()->setSelectionStart(0);
    // The match must be selected first, or replaceOne() would only find it. The groups are then
    // 2027, 01 and 03, and "\3.\2.\1" puts them in reverse.
    w.bar()->findNext();
    w.bar()->replaceOne();
    EXPECT_EQ(w.editor()->textView(), "03.01.2027");
}

// A page of text with the one match at its end.
std::string longPage(size_t bytes) {
    // The line must hold no digits: the searched expression ends in four of them, so it can match
    // nowhere before the last words of the page.
    const std::string line =
        W("   Мороз и солнце; день чудесный! Ещё ты дремлешь, друг прелестный\r\n");
    std::string text;
    text.reserve(bytes + line.size());
    while (text.size() < bytes) text += line;
    return text + W("Шлагбаум 1251");
}

TEST(FindBar, ALongExpressionSearchGoesInTurnsAndEscapeOrAnEditStopsIt) {
    Window w;
    // 40 << 20 is 41,943,040 bytes, meant to be more than one turn of the search can get through;
    // a text that is searched too quickly would fail the busy() checks.
    w.editor()->setText(longPage(40u << 20));
    w.editor()->setSelectionStart(0);
    w.bar()->openFind();
    w.bar()->regexBox()->setChecked(true);
    w.bar()->findField()->setText(QString::fromUtf8("(\\w+)\\s+\\d{4}"));
    w.bar()->findNext();
    ASSERT_TRUE(w.bar()->busy());  // not done in one turn: the window went on
    EXPECT_TRUE(w.message().startsWith(QString::fromUtf8("Поиск")));
    QTest::keyClick(w.bar()->findField(), Qt::Key_Escape);
    EXPECT_FALSE(w.bar()->busy());
    // A stopped search leaves the selection as it was before it began.
    EXPECT_EQ(w.editor()->selectionStart(), 0);
    EXPECT_EQ(w.editor()->selectionLength(), 0);

    w.bar()->findNext();
    ASSERT_TRUE(w.bar()->busy());
    // An edit shifts the offsets the search works with. The check follows with no events processed
    // in between, so the edit itself has to stop the search, not a later turn.
    w.editor()->insertPlainText(QStringLiteral("x"));
    EXPECT_FALSE(w.bar()->busy());

    // The insertion moved the caret, so it is put back to search the whole text. This also shows
    // that a search stopped twice can be started anew and reach the end.
    w.editor()->setSelectionStart(0);
    w.bar()->findNext();
    w.settle();
    EXPECT_EQ(w.editor()->selectedText(), W("Шлагбаум 1251"));
}

// The scan a piece at a time finds what one match over the whole text finds, wherever the
// pieces are cut: matches across line breaks and across the pieces' ends, "^" and "$", "\b"
// with Cyrillic, empty matches.
TEST(RegexScan, PiecesGiveTheMatchesOfOneRunOverTheWholeText) {
    // Every seventh round, from the first, adds a short line and an empty one; the others add the
    // long line. That gives the patterns empty lines, repeated letters and breaks to cross
    // throughout the text.
    std::string big;
    for (int i = 0; i < 30000; ++i)
        big += W(i % 7 ? "Мороз и солнце, день чудесный!\r\n" : "А-а-а  ааа\r\n\r\n");
    const QRegularExpression::PatternOptions o = QRegularExpression::MultilineOption |
                                                 QRegularExpression::UseUnicodePropertiesOption |
                                                 QRegularExpression::CaseInsensitiveOption;
    // Short texts for the matches at the very end of the document.
    for (const std::string& text :
         {big, std::string("a\r\nb"), std::string("a\r\n"), std::string()}) {
        TextBuffer editor(text);
        // The expected matches come from the shown text, whose positions can differ from those of
        // the document; offsetOf() turns them into document offsets, which the scan reports.
        const ShownText shown = ShownText::Of(text);
        // Several of these need text beyond their own match or piece: "(?<=и )с" looks two
        // characters back, "!\n.*\n.*\n.*ё?" runs over four lines, and "$" and "\z" depend on
        // knowing where the document really ends.
        for (const char* pattern : {"\\bсолн\\w*", "^\\s*$", "ый!\\n(мороз|а)", "а+", "[а-я]+$",
                                    "(?<=и )с", "^", "!\\n.*\\n.*\\n.*ё?", "$", "\\z"}) {
            const QRegularExpression re(QString::fromUtf8(pattern), o);
            ASSERT_TRUE(re.isValid()) << pattern;
            std::vector<std::pair<Pos, Pos>> expected, found;
            for (auto it = re.globalMatch(shown.text); it.hasNext();) {
                const QRegularExpressionMatch m = it.next();
                const Pos start = shown.offsetOf(m.capturedStart());
                // The length is the difference of two converted offsets, because the captured
                // length counts shown characters, not document ones.
                expected.emplace_back(start, shown.offsetOf(m.capturedEnd()) - start);
            }
            RegexScan scan(editor, re, 0, editor.textLength());
            // step() is repeated until it returns true. The limit of one millisecond is there to
            // break the big text into many steps, so where the cuts fall can vary from run to run.
            while (!scan.step(std::chrono::milliseconds(1), [&](auto&, Pos start, Pos length) {
                found.emplace_back(start, length);
                return true;
            })) {
            }
            // The lists are compared in order, so a match lost at a cut, reported twice or given
            // out of turn fails as surely as a wrong offset.
            EXPECT_EQ(found, expected) << pattern << " on " << text.size() << " bytes";
        }
    }
}

}  // namespace
}  // namespace vantorel
