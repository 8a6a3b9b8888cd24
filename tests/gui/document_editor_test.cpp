// SPDX-License-Identifier: GPL-2.0-or-later
// The editor adapter: the Windows-1251 mirror and the position mapping under every kind of
// change, against the widget's own text and against TextBuffer.
#include "app/document_editor.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <random>

#include "core/text_buffer.h"
#include "tests/gui/random_edit.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

// Loads, selects, replaces, types, pastes and deletes text in the editor, then checks that the
// byte text it keeps for callers equals the text read back from the widget. A test changes the
// editor through its own calls, through widget events or through a bare text cursor, and hands it
// to expectInStep, whose label names the step that broke the match. Where exact selection rules
// matter, the same calls also run on a TextBuffer and its answers are the expected ones.
void expectInStep(const DocumentEditor& e, const std::string& where) {
    EXPECT_EQ(std::string(e.textView()), e.textFromWidget()) << where;
}

TEST(DocumentEditor, EveryByteSurvivesTheWidget) {
    std::string text;
    // CR and LF stay out of the byte run because a lone one would come back as a full line break;
    // the pairs are added by hand below.
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n') text += static_cast<char>(b);
    text = text + "\r\n" + text + "\r\n\r\nend";
    DocumentEditor e;
    e.setText(text);
    EXPECT_EQ(e.text(), text);
    expectInStep(e, "all bytes");
    // Three CR LF pairs make four blocks: two long lines, an empty one and "end".
    EXPECT_EQ(e.document()->blockCount(), 4);
}

TEST(DocumentEditor, EveryByteSurvivesAReplacement) {
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n') bytes += static_cast<char>(b);
    // The right side is built before the append, so the result is the 254 bytes, a line break and
    // the same 254 bytes again: 510 in all.
    bytes += "\r\n" + bytes;
    DocumentEditor e;
    e.setText("ab");
    e.setSelectionStart(1);
    e.replaceSelection(bytes);
    EXPECT_EQ(e.text(), "a" + bytes + "b");
    expectInStep(e, "replaced");
    // The caret ends up after the inserted text: 1 + 510 = 511.
    EXPECT_EQ(e.selectionStart(), static_cast<Pos>(bytes.size()) + 1);
}

TEST(DocumentEditor, LoneCrAndLfBecomeLineBreaks) {
    DocumentEditor e;
    e.setText("a\rb\nc\r\nd");
    EXPECT_EQ(e.text(), "a\r\nb\r\nc\r\nd");
    // Position 1 lies before the first line break; the lone LF in the replacement is widened to CR
    // LF just as on loading.
    e.setSelectionStart(1);
    e.replaceSelection("x\ny");
    EXPECT_EQ(e.text(), "ax\r\ny\r\nb\r\nc\r\nd");
    expectInStep(e, "replace");
}

TEST(DocumentEditor, PositionsCountALineBreakTwo) {
    DocumentEditor e;
    e.setText("ab\r\ncd\r\n\r\nef");
    // document position -> widget position
    const std::pair<Pos, int> rows[] = {{0, 0}, {2, 2}, {3, 3},  {4, 3},  {5, 4},  {6, 5},
                                        {8, 6}, {9, 7}, {10, 7}, {12, 9}, {99, 9}, {-5, 0}};
    // Position 3 lies between CR and LF and goes forward to the start of the next line, like
    // position 4. Positions outside the text are clamped: 99 to the end, -5 to the start.
    for (const auto& [doc, widget] : rows) EXPECT_EQ(e.widgetPosition(doc), widget) << doc;
    // Only this direction gives a round trip, since two document positions share one widget
    // position at a line break.
    for (int w = 0; w <= 9; ++w) EXPECT_EQ(e.widgetPosition(e.documentPosition(w)), w) << w;
    EXPECT_EQ(e.documentPosition(7), 10);
}

// Selections and replacements as TextBuffer does them.
TEST(DocumentEditor, SelectionAndReplaceMatchTextBuffer) {
    struct Row {
        Pos start, length;
        std::string replacement;
    };
    const std::string text = W("Первая строка\r\n<p>вторая</p>\r\n\r\nконец");
    const Row rows[] = {{0, 0, ""},           {0, 6, "X"},       {6, 9, "<br>"},
                        {17, -4, ""},         {20, -5, "назад"}, {3, 1000, "\r\n"},
                        {100, 2, "за краем"}, {13, 2, ""},       {17, 0, "\r\n\r\n"}};
    for (const auto& r : rows) {
        DocumentEditor e;
        TextBuffer t;
        e.setText(text);
        t.setText(text);
        // The casts give both pointers one type, so the same calls run through the Editor
        // interface on each.
        for (Editor* ed : {static_cast<Editor*>(&e), static_cast<Editor*>(&t)}) {
            ed->setSelectionStart(r.start);
            ed->setSelectionLength(r.length);
        }
        const std::string label = std::to_string(r.start) + "," + std::to_string(r.length);
        EXPECT_EQ(e.selectionStart(), t.selectionStart()) << label;
        EXPECT_EQ(e.selectionLength(), t.selectionLength()) << label;
        EXPECT_EQ(e.selectedText(), t.selectedText()) << label;
        e.replaceSelection(r.replacement);
        t.replaceSelection(r.replacement);
        EXPECT_EQ(e.text(), t.text()) << label;
        EXPECT_EQ(e.selectionStart(), t.selectionStart()) << label;
        expectInStep(e, label);
    }
}

TEST(DocumentEditor, FindSeesTheMirrorWithCyrillicCaseIgnored) {
    DocumentEditor e;
    e.setText(W("строка\r\n<P>Абзац</P>"));
    // Six letters and a two-byte line break come first, so the tag is at 8 and the word after its
    // three characters at 11.
    EXPECT_EQ(e.find("<p>", 0, e.textLength()), 8);
    EXPECT_EQ(e.find(W("абзац"), 0, e.textLength()), 11);
}

// Edits the way the user makes them, through the widget: the mirror follows each one.
TEST(DocumentEditor, MirrorFollowsWidgetEdits) {
    DocumentEditor e;
    e.setText(W("начало\r\nвторая строка\r\n\r\nконец"));
    // A fixed seed repeats the same edits on each run, so a failing step number can be reproduced.
    std::mt19937 rng(1251);
    for (int step = 0; step < 400; ++step) {
        test::RandomWidgetEdit(e, rng);
        expectInStep(e, "step " + std::to_string(step));
        if (HasFailure()) break;
    }
    // Select everything and type over it; then empty the widget.
    e.selectAll();
    e.insertPlainText(QStringLiteral("new"));
    EXPECT_EQ(e.text(), "new");
    e.clear();
    EXPECT_EQ(e.text(), "");
    expectInStep(e, "cleared");
}

TEST(DocumentEditor, UnrepresentableCharactersBecomeCharacterReferences) {
    DocumentEditor e;
    e.setText("ab");
    e.setSelectionStart(1);
    // Key code 0 leaves the event's text as the only carrier of the character.
    QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("≈"));
    QApplication::sendEvent(&e, &typed);
    EXPECT_EQ(e.text(), "a&#8776;b");
    expectInStep(e, "typed");

    QGuiApplication::clipboard()->setText(QString::fromUtf8("П😀\r\n€—x"));
    e.paste();
    // The surrogate pair of the emoji gives one reference, not two, while the euro sign and the
    // dash exist in Windows-1251 and stay single bytes.
    EXPECT_EQ(e.text(), W("a&#8776;П&#128512;\r\n€—xb"));
    expectInStep(e, "pasted");

    // Shift+Enter gives an ordinary line break, not a separator inside a line.
    QKeyEvent shiftEnter(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"));
    QApplication::sendEvent(&e, &shiftEnter);
    EXPECT_EQ(e.text(), W("a&#8776;П&#128512;\r\n€—x\r\nb"));
    expectInStep(e, "shift enter");
}

TEST(DocumentEditor, CharactersInsertedOtherwiseAreReplacedOnTheNextTurn) {
    DocumentEditor e;
    e.setText("ab");
    QTextCursor c(e.document());
    c.setPosition(1);
    // Editing through a cursor on the document passes by the widget's key and paste handlers, so
    // nothing is replaced during this call.
    c.insertText(QString::fromUtf8("≈\u2028"));
    EXPECT_EQ(e.textLength(), 4);  // one byte per widget character meanwhile
    QCoreApplication::processEvents();
    EXPECT_EQ(e.text(), "a&#8776;\r\nb");
    expectInStep(e, "after the fix");
}

}  // namespace
}  // namespace vantorel
