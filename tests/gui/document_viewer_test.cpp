// SPDX-License-Identifier: GPL-2.0-or-later
#include "app/document_viewer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <functional>

#include "commands/program_commands.h"
#include "commands/program_state.h"
#include "core/help_documents.h"
#include "core/text_buffer.h"
#include "tests/support/fake_ui.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

// Catches every attempt to open a web address from the program: the desktop services hand
// such an address to the handler's setSource slot.
class UrlCatcher {
public:
    // Handlers are registered for the whole process, so the destructor takes back the same schemes
    // and later tests start without them.
    UrlCatcher() {
        for (const char* scheme : kSchemes)
            QDesktopServices::setUrlHandler(scheme, &sink_, "setSource");
    }
    ~UrlCatcher() {
        for (const char* scheme : kSchemes) QDesktopServices::unsetUrlHandler(scheme);
    }
    // The sink starts without a source, so a source that is not empty means that an address
    // reached it.
    bool opened() const { return !sink_.source().isEmpty(); }

private:
    // A scheme missing from this list would not reach sink_, and opened() would stay false for
    // such a link.
    static constexpr const char* kSchemes[] = {"http", "https", "ftp", "mailto", "file"};
    QTextBrowser sink_;
};

// The character format at a position of the document, inside the character after it.
QTextCharFormat FormatAt(QTextDocument* doc, int position) {
    // A cursor's charFormat() describes the character before it, hence the step of one: for
    // position 0 the cursor stands at 1. The largest usable position is characterCount() - 2,
    // because the document's closing block end is counted too.
    QTextCursor c(doc);
    c.setPosition(position + 1);
    return c.charFormat();
}

// Gives the first match, ignoring case as find() does by default. Text that is not found gives -1,
// which FormatAt would turn into cursor position 0, so callers must search for text that is there.
int PositionOf(QTextDocument* doc, const QString& text) { return doc->find(text).selectionStart(); }

// Runs check on the modal window that the next call opens, then closes that window.
void OnModalWindow(std::function<void(QWidget*)> check) {
    // Must be called before the call that opens the window, since that call blocks. The timer
    // fires once the window's own event loop runs, and closing the window lets the blocked call
    // return.
    QTimer::singleShot(0, [check] {
        QWidget* w = QApplication::activeModalWidget();
        ASSERT_NE(w, nullptr);
        // A failed ASSERT inside check returns from check only, so the window is still closed and
        // the test goes on.
        check(w);
        w->close();
    });
}

TEST(DocumentViewer, WindowAndEditorSettings) {
    DocumentViewer viewer;
    viewer.show();
    // The events queued by show() have to run before the geometry below is read.
    QApplication::processEvents();
    EXPECT_EQ(viewer.windowTitle(), "Form4");
    EXPECT_EQ(viewer.parentWidget(), nullptr);
    EXPECT_EQ(viewer.windowModality(), Qt::ApplicationModal);
    EXPECT_EQ(viewer.frameGeometry().topLeft(), QPoint(196, 121));
    EXPECT_EQ(viewer.frameGeometry().size(), QSize(544, 375));
    QTextEdit* editor = viewer.editor();
    EXPECT_FALSE(editor->isReadOnly());
    EXPECT_EQ(editor->lineWrapMode(), QTextEdit::WidgetWidth);
    EXPECT_EQ(editor->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(editor->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The editor fills the whole window.
    EXPECT_EQ(editor->geometry(), viewer.rect());
}

TEST(DocumentViewer, ShowsParagraphsWithTheirFormat) {
    DocumentViewer viewer;
    viewer.setDocument(ReadRtf(
        R"({\rtf1\ansi\ansicpg1251{\colortbl;\red0\green0\blue128;})"
        R"(\qc{\b\fs32 \'c7\'e0\'e3\'ee\'eb\'ee\'e2\'ee\'ea}\par)"
        R"(\pard\qj \'d2\'e5\'ea\'f1\'f2 {\i \'ea\'f3\'f0\'f1\'e8\'e2}, {\ul u}\line {\cf1 navy}\par)"
        R"(\pard \'d1\'e0\'e9\'f2 http://www.example.ru/path, {\b mailto:ivan@example.ru}.})"));
    // The pointer is fetched once and used again after later setDocument calls, so the viewer has
    // to refill this same document rather than replace it.
    QTextDocument* doc = viewer.editor()->document();
    // Two \par marks separate three blocks; \line stays inside its block as a line separator.
    ASSERT_EQ(doc->blockCount(), 3);
    EXPECT_EQ(doc->findBlockByNumber(0).text(), "Заголовок");
    EXPECT_EQ(doc->findBlockByNumber(1).text(),
              QString("Текст курсив, u") + QChar(QChar::LineSeparator) + "navy");
    // The mask drops vertical flags, leaving only the horizontal alignment to compare.
    EXPECT_EQ(doc->findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignHCenter);
    EXPECT_EQ(doc->findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignJustify);
    // \pard resets the paragraph format, so the justification of the paragraph before does not
    // carry over.
    EXPECT_EQ(doc->findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
              Qt::AlignLeft);

    // A typewriter face keeps the system's monospaced face as its fallback.
    viewer.setDocument(ReadRtf(R"({\rtf1{\fonttbl{\f1\fmodern Courier New;}}\f1 code})"));
    const auto code = FormatAt(doc, 0);
    EXPECT_EQ(code.fontFamilies().toStringList(), QStringList({"Courier New", "monospace"}));
    EXPECT_EQ(code.fontStyleHint(), QFont::TypeWriter);

    // Indents and spacing in twips become pixels at 96 to the inch.
    viewer.setDocument(ReadRtf(R"({\rtf1\li480\fi-240\sa150 \'95\tab item})"));
    const auto item = doc->firstBlock().blockFormat();
    // An inch is 1440 twips, so one pixel is 15 twips: 480 gives 32, -240 gives -16 and 150 gives
    // 10.
    EXPECT_DOUBLE_EQ(item.leftMargin(), 32.0);
    EXPECT_DOUBLE_EQ(item.textIndent(), -16.0);
    EXPECT_DOUBLE_EQ(item.bottomMargin(), 10.0);
    // The RTF sets no tab stop; the one expected here goes with the hanging indent and equals its
    // depth, 16 pixels.
    ASSERT_EQ(item.tabPositions().size(), 1);
    EXPECT_DOUBLE_EQ(item.tabPositions()[0].position, 16.0);
}

TEST(DocumentViewer, ShowsCharacterFormatsAndLinks) {
    DocumentViewer viewer;
    viewer.setDocument(ReadRtf(
        R"({\rtf1\ansi\ansicpg1251{\colortbl;\red0\green0\blue128;})"
        R"(\qc{\b\fs32 \'c7\'e0\'e3\'ee\'eb\'ee\'e2\'ee\'ea}\par)"
        R"(\pard\qj \'d2\'e5\'ea\'f1\'f2 {\i \'ea\'f3\'f0\'f1\'e8\'e2}, {\ul u}\line {\cf1 navy}\par)"
        R"(\pard \'d1\'e0\'e9\'f2 http://www.example.ru/path, {\b mailto:ivan@example.ru}.})"));
    QTextDocument* doc = viewer.editor()->document();
    const auto heading = FormatAt(doc, PositionOf(doc, "Заголовок"));
    EXPECT_EQ(heading.fontWeight(), QFont::Bold);
    // \fs counts half-points, so 32 means 16 points.
    EXPECT_DOUBLE_EQ(heading.fontPointSize(), 16.0);
    const auto plain = FormatAt(doc, PositionOf(doc, "Текст"));
    EXPECT_EQ(plain.fontWeight(), QFont::Normal);
    EXPECT_FALSE(plain.fontItalic());
    EXPECT_FALSE(plain.isAnchor());
    EXPECT_TRUE(FormatAt(doc, PositionOf(doc, "курсив")).fontItalic());
    // The text before this run is Cyrillic, so the first "u" in the document is the underlined
    // one.
    EXPECT_TRUE(FormatAt(doc, PositionOf(doc, "u")).fontUnderline());
    // The empty entry before the first semicolon is colour 0, which makes the navy entry number 1.
    EXPECT_EQ(FormatAt(doc, PositionOf(doc, "navy")).foreground().color(), QColor(0, 0, 128));

    // Addresses are links, trailing punctuation is not part of them, and a link keeps the
    // format of its run.
    const auto web = FormatAt(doc, PositionOf(doc, "www.example"));
    EXPECT_TRUE(web.isAnchor());
    EXPECT_EQ(web.anchorHref(), "http://www.example.ru/path");
    // Four past the "p" of "path," is the comma, directly after the link's last letter.
    EXPECT_FALSE(FormatAt(doc, PositionOf(doc, "path,") + 4).isAnchor());
    const auto mail = FormatAt(doc, PositionOf(doc, "ivan@"));
    EXPECT_TRUE(mail.isAnchor());
    EXPECT_EQ(mail.anchorHref(), "mailto:ivan@example.ru");
    EXPECT_EQ(mail.fontWeight(), QFont::Bold);
    EXPECT_FALSE(FormatAt(doc, doc->characterCount() - 2).isAnchor());  // the final "."
}

TEST(DocumentViewer, ClickingALinkOpensNothing) {
    // The catcher is built first so that its handlers are in place before any link exists, and it
    // is destroyed after the viewer.
    UrlCatcher catcher;
    DocumentViewer viewer;
    viewer.setDocument(ReadRtf(R"({\rtf1 go http://www.example.ru/ now})"));
    viewer.show();
    QApplication::processEvents();
    QTextEdit* editor = viewer.editor();
    QTextCursor c(editor->document());
    c.setPosition(PositionOf(editor->document(), "example"));
    // cursorRect() needs a laid-out, shown editor and answers in viewport coordinates, so the
    // events go to the viewport and not to the editor.
    const QPoint at = editor->cursorRect(c).center();
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The buttons argument is the state after the event, so the release passes no button as
        // still held.
        QMouseEvent e(type, at, editor->viewport()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(editor->viewport(), &e);
    }
    // Anything the click has queued gets its chance to run before the catcher is asked.
    QApplication::processEvents();
    EXPECT_FALSE(catcher.opened());
    EXPECT_EQ(editor->toPlainText(), "go http://www.example.ru/ now");
}

TEST(DocumentViewer, TextLimitHoldsForLoadingAndTyping) {
    DocumentViewer viewer;
    // Two paragraphs of 40000 letters: the second is cut so that the whole is at the limit,
    // its paragraph break counted as one character.
    const std::string letters(40000, 'a');
    // Uncut, the text would count 40000 + 1 + 40000 = 80001 characters; the second paragraph keeps
    // what the limit leaves after the first 40001.
    viewer.setDocument(ReadRtf("{\\rtf1 " + letters + "\\par " + letters + "}"));
    QTextDocument* doc = viewer.editor()->document();
    // characterCount() includes the closing block end, which is no text, hence the minus one.
    EXPECT_EQ(doc->characterCount() - 1, kHelpTextLimit);
    EXPECT_EQ(doc->blockCount(), 2);

    // The key must arrive at the very end, or the check for a final "x" would prove nothing.
    viewer.editor()->moveCursor(QTextCursor::End);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
    QApplication::sendEvent(viewer.editor(), &key);
    EXPECT_EQ(doc->characterCount() - 1, kHelpTextLimit);
    EXPECT_FALSE(doc->toPlainText().endsWith('x'));

    // After deleting, typing works again.
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QApplication::sendEvent(viewer.editor(), &back);
    // Backspace has freed exactly one character, so this "x" fits and the length is back at the
    // limit.
    QApplication::sendEvent(viewer.editor(), &key);
    EXPECT_EQ(doc->characterCount() - 1, kHelpTextLimit);
    EXPECT_TRUE(doc->toPlainText().endsWith('x'));

    // A short document has room to type in.
    viewer.setDocument(ReadRtf("{\\rtf1 abc}"));
    viewer.editor()->moveCursor(QTextCursor::End);
    QApplication::sendEvent(viewer.editor(), &key);
    EXPECT_EQ(doc->toPlainText(), "abcx");
}

// The help entries' command, shown in the real viewer.
class ShowHelpDocumentTest : public ::testing::Test {
protected:
    // Points the state at two empty help folders, bin before share, and lets the fake interface
    // open the real viewer, so the command runs through to a window while its messages are only
    // recorded in ui_.
    ShowHelpDocumentTest() {
        state_.locations.programDir = dir_ / "bin";
        state_.locations.helpDirs = {dir_ / "bin", dir_ / "share"};
        std::filesystem::create_directories(dir_ / "bin");
        std::filesystem::create_directories(dir_ / "share");
        ui_.helpViewer = ShowHelpViewer;
    }
    // Members are built in this order and state_ holds on to editor_ and ui_, so it has to come
    // after them; the folder, first in, is removed last.
    test::TempDir dir_;
    TextBuffer editor_;
    test::FakeUi ui_;
    ProgramState state_{editor_, ui_, Locations{}};
};

TEST_F(ShowHelpDocumentTest, EachMissingDocumentIsNamedInItsMessage) {
    for (const auto name : {kAboutDocument, kGuideDocument, kHtmlIntroDocument})
        ShowHelpCommand(state_, name);
    // Stops the test here if a notice is missing, since the lines below index into the list.
    ASSERT_EQ(ui_.notices.size(), 3u);
    EXPECT_EQ(ui_.notices[0], MissingHelpDocumentMessage("about.rtf"));
    EXPECT_EQ(ui_.notices[1], MissingHelpDocumentMessage("helpfor.rtf"));
    EXPECT_EQ(ui_.notices[2], MissingHelpDocumentMessage("abouthtml.rtf"));
    // topLevelWidgets() lists hidden windows too, so a viewer that was created but not shown would
    // also be found.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<DocumentViewer*>(w), nullptr);
}

TEST_F(ShowHelpDocumentTest, EachRequestOpensAFreshViewerAndTypingSavesNothing) {
    // The hex digits of the escapes mix upper and lower case, and both must be read.
    const std::string rtf = "{\\rtf1\\ansi\\ansicpg1251 \\'d1\\'EF\\'f0\\'e0\\'e2\\'EA\\'e0}";
    test::WriteBytes(dir_ / "share" / "helpfor.rtf", rtf);
    int shown = 0;
    for (int round = 0; round < 2; ++round) {
        // Queued anew in each round, because the timer behind it fires only once.
        OnModalWindow([&](QWidget* w) {
            auto* viewer = qobject_cast<DocumentViewer*>(w);
            ASSERT_NE(viewer, nullptr);
            ++shown;
            EXPECT_EQ(viewer->windowTitle(), "Form4");
            // In the second round this fails if the viewer moved and resized in the first is used
            // again.
            EXPECT_EQ(viewer->frameGeometry(), QRect(196, 121, 544, 375));
            EXPECT_EQ(viewer->editor()->toPlainText(), "Справка");
            // What the user does to this one does not carry over to the next.
            QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, "x");
            QApplication::sendEvent(viewer->editor(), &key);
            viewer->move(10, 10);
            viewer->resize(200, 100);
        });
        ShowHelpCommand(state_, kGuideDocument);
    }
    // The checks above sit in a callback; the count proves that it ran for both requests.
    EXPECT_EQ(shown, 2);
    EXPECT_TRUE(ui_.notices.empty());
    EXPECT_EQ(test::ReadBytes(dir_ / "share" / "helpfor.rtf"), rtf);
}

TEST_F(ShowHelpDocumentTest, ProgramDirectoryComesFirstAndBadRtfShowsWhatItCan) {
    test::WriteBytes(dir_ / "share" / "about.rtf", "{\\rtf1 shared}");
    // This file has no RTF header and ends in an unfinished escape. The text below shows that it
    // still wins over the well-formed one in share.
    test::WriteBytes(dir_ / "bin" / "about.rtf", "not rtf at all {\\b bold} \\'");
    QString text;
    // text is captured by reference, which works because the command returns only after the window
    // has closed.
    OnModalWindow(
        [&](QWidget* w) { text = qobject_cast<DocumentViewer*>(w)->editor()->toPlainText(); });
    ShowHelpCommand(state_, kAboutDocument);
    EXPECT_EQ(text, "not rtf at all bold");
}

}  // namespace
}  // namespace vantorel
