// SPDX-License-Identifier: GPL-2.0-or-later
#include "markup/paragraph_style.h"

#include <gtest/gtest.h>

#include "commands/menus.h"
#include "commands/paragraph_commands.h"
#include "tests/support/markup_page.h"

namespace vantorel {
namespace {

using test::MarkupPage;

const std::string kHead = "x<HTML><HEAD><TITLE>Т</TITLE></HEAD>\r\n<body bgcolor=\"#FFFFFF\">\r\n";
const std::string kTail = "\r\n<p>после</p>\r\n</body></HTML>";

// Runs the "Абзац" entry at path on the page.
void runParagraphItem(MarkupPage& pg, std::initializer_list<std::string_view> path) {
    const auto menu = ContextMenuTable();
    const MenuEntry* abzac = FindMenuEntry(menu, {"Абзац"});
    ASSERT_NE(abzac, nullptr);
    const MenuEntry* e = FindMenuEntry(abzac->children, path);
    ASSERT_NE(e, nullptr) << *path.begin();
    ASSERT_TRUE(e->command) << *path.begin();
    e->command(pg.state);
}

// Each row: the paragraph with the cursor mark, the menu item, the paragraph afterwards. The
// page around it (head, body tag, the paragraph after) must come out unchanged.
TEST(ParagraphStyle, MenuItemsWriteTheirDeclaration) {
    const struct {
        const char* before;
        std::initializer_list<std::string_view> item;
        const char* after;
    } rows[] = {
        {"<p>Пер|вый</p>", {"Размер шрифта", "12pt"}, "<p style=\"font-size:12pt\">Первый</p>"},
        {"<p style=\"font-size:12pt\">а|</p>",
         {"Размер шрифта", "14pt"},
         "<p style=\"font-size:14pt\">а</p>"},
        {"<p style=\"font-size:14pt\">а|</p>",
         {"Цвет шрифта", "Красный"},
         "<p style=\"color:#dc143c;font-size:14pt\">а</p>"},
        {"<p align=\"center\">а|</p>",
         {"Стиль шрифта", "Курсив"},
         "<p style=\"font-style:italic\">а</p>"},
        {"<p style=\"color:red;font-size:8pt\">а|</p>",
         {"Размер шрифта", "12pt"},
         "<p style=\"color:red;font-size:12pt\">а</p>"},
        {"<p style=\"font-size:8pt;color:red\">а|</p>",
         {"Размер шрифта", "12pt"},
         "<p style=\"font-size:12pt;color:red\">а</p>"},
        {"<p style=\"\">а|</p>", {"Цвет шрифта", "Синий"}, "<p style=\"color:#0000ff;\">а</p>"},
        // a property is found only where a declaration starts, never inside a longer name
        {"<p style=\"background-color:#fff\">а|</p>",
         {"Цвет шрифта", "Черный"},
         "<p style=\"color:#000000;background-color:#fff\">а</p>"},
        {"<p style=\"background-color:#fff; color:red\">а|</p>",
         {"Цвет шрифта", "Черный"},
         "<p style=\"background-color:#fff; color:#000000\">а</p>"},
        {"<p style=\"font-size:8pt\" title=\"color:red\">а|</p>",
         {"Цвет шрифта", "Синий"},
         "<p style=\"color:#0000ff;font-size:8pt\" title=\"color:red\">а</p>"},
        {"<p>а|</p>", {"Стиль шрифта", "Утолщенный"}, "<p style=\"font-weight:bold\">а</p>"},
        {"<p>а|</p>",
         {"Стиль шрифта", "Надчеркнутый"},
         "<p style=\"text-decoration:overline\">а</p>"},
        {"<p>а|</p>",
         {"Имя шрифта", "Times New Roman"},
         "<p style=\"font-family:'Times New Roman'\">а</p>"},
        {"<p>а|</p>", {"Цвет шрифта", "Темно-желтый"}, "<p style=\"color:#e0c700\">а</p>"},
        {"<p>а|</p>", {"Выравнивание", "По обоим краям"}, "<p style=\"text-align:justify\">а</p>"},
        // paragraphs without closing tags: every tag up to the first "</p" is restyled
        {"<p>а|\r\n<p>б</p>",
         {"Выравнивание", "По центру"},
         "<p style=\"text-align:center\">а\r\n<p style=\"text-align:center\">б</p>"},
        // after a heading, and after a paragraph closed before the cursor
        {"<h2>Глава</h2>\r\n<p>а|</p>",
         {"Размер шрифта", "8pt"},
         "<h2>Глава</h2>\r\n<p style=\"font-size:8pt\">а</p>"},
        {"<p>а</p>\r\n<p>б|</p>",
         {"Размер шрифта", "8pt"},
         "<p>а</p>\r\n<p style=\"font-size:8pt\">б</p>"},
        // unquoted and single-quoted attributes have their value replaced too
        {"<p style=font-size:8pt>а|</p>", {"Размер шрифта", "9pt"}, "<p style=font-size:9pt>а</p>"},
        {"<p style='font-size:8pt'>а|</p>",
         {"Размер шрифта", "9pt"},
         "<p style='font-size:9pt'>а</p>"},
        // "<pre>" is not a paragraph tag and stays as it was
        {"<p>а|б<pre>в</pre></p>",
         {"Размер шрифта", "10pt"},
         "<p style=\"font-size:10pt\">аб<pre>в</pre></p>"},
        // an upper-case tag is found but not rewritten
        {"<P>а|</P>", {"Размер шрифта", "11pt"}, "<P>а</P>"},
        // a tag without ">" ends the pass, the rest is kept
        {"<p>а| <p style=\"x",
         {"Размер шрифта", "16pt"},
         "<p style=\"font-size:16pt\">а <p style=\"x"},
    };
    for (const auto& r : rows) {
        const bool open = std::string_view(r.before).find("</p>") == std::string_view::npos;
        const std::string tail = open ? "" : kTail;
        MarkupPage pg(kHead + r.before + tail);
        const std::string original = pg.text();
        runParagraphItem(pg, r.item);
        EXPECT_EQ(pg.text(), kHead + r.after + tail) << r.before;
        EXPECT_EQ(pg.undo(), original) << r.before;
        EXPECT_TRUE(pg.ui.notices.empty());
    }
}

// The prompting items ask first, then write the answer as typed with their suffix; a
// cancelled prompt changes nothing and takes no snapshot.
TEST(ParagraphStyle, PromptingItems) {
    const struct {
        std::initializer_list<std::string_view> item;
        const char* caption;
        const char* question;
        const char* answer;  // nullptr: cancelled
        const char* tag;
    } rows[] = {
        {{"Размер шрифта", "Другой"},
         "Ввод размера шрифта",
         "Введите размер шрифта (1-2 цифры):",
         "13",
         "<p style=\"font-size:13pt\">"},
        {{"Размер шрифта", "Другой"},
         "Ввод размера шрифта",
         "Введите размер шрифта (1-2 цифры):",
         nullptr,
         "<p>"},
        {{"Имя шрифта", "Другое"},
         "Ввод имени шрифта",
         "Введите имя шрифта:",
         " Тахома ",
         "<p style=\"font-family: Тахома \">"},
        {{"Имя шрифта", "Другое"}, "Ввод имени шрифта", "Введите имя шрифта:", nullptr, "<p>"},
        {{"Отступы", "Начала абзаца"},
         "Ввод отступа",
         "Введите размер отступа первой строки абзаца:",
         "20",
         "<p style=\"text-indent:20pt\">"},
        {{"Отступы", "От левого края"},
         "Ввод отступа",
         "Введите размер отступа от левого края:",
         "5",
         "<p style=\"margin-left:5pt\">"},
        {{"Отступы", "От правого края"},
         "Ввод отступа",
         "Введите размер отступа от правого края:",
         "7",
         "<p style=\"margin-right:7pt\">"},
        {{"Отступы", "Междустрочный интервал"},
         "Ввод размера интервала",
         "Введите размер интервала между строками:",
         "x",
         "<p style=\"line-height:xpt\">"},
    };
    for (const auto& r : rows) {
        MarkupPage pg(kHead + "<p>а|</p>" + kTail);
        if (r.answer) pg.ui.values.push_back(r.answer);
        runParagraphItem(pg, r.item);
        ASSERT_EQ(pg.ui.questions.size(), 1u) << r.caption;
        EXPECT_EQ(pg.ui.questions[0].first, r.caption);
        EXPECT_EQ(pg.ui.questions[0].second, r.question);
        EXPECT_EQ(pg.text(), kHead + r.tag + "а</p>" + kTail) << r.caption;
        EXPECT_EQ(pg.snapshotTaken(), r.answer != nullptr) << r.caption;
    }
}

TEST(ParagraphStyle, OtherColourTakesTheDialogsCode) {
    MarkupPage pg(kHead + "<p>а|</p>" + kTail);
    pg.ui.colors.push_back("#12AB34");
    runParagraphItem(pg, {"Цвет шрифта", "Другой"});
    EXPECT_EQ(pg.text(), kHead + "<p style=\"color:#12AB34\">а</p>" + kTail);
    MarkupPage cancelled(kHead + "<p>а|</p>" + kTail);
    runParagraphItem(cancelled, {"Цвет шрифта", "Другой"});
    EXPECT_EQ(cancelled.ui.colorDialogs, 1);
    EXPECT_EQ(cancelled.text(), kHead + "<p>а</p>" + kTail);
    EXPECT_FALSE(cancelled.snapshotTaken());
}

// Refusals change nothing, say nothing and leave the undo copy alone; a prompting item has
// asked its question by then.
TEST(ParagraphStyle, NothingHappensBeforeTheBody) {
    const struct {
        const char* page;
        Pos bodyStartShift;
    } rows[] = {
        {"x<HTML><HEAD><TITLE>Т|</TITLE></HEAD>\r\n<body>\r\n<p>а</p></body>", 0},
        {"plain | text without tags", 0},
        // the head edited by hand after the body start was recorded: the cursor stands in a
        // tag of the head that begins with "<p"
        {"x<HTML><HEAD><P|ARAM a=1></HEAD>\r\n<body>\r\n<p>а</p></body>", -999},
    };
    for (const auto& r : rows) {
        MarkupPage pg(r.page);
        pg.state.BodyStart += r.bodyStartShift;
        const std::string original = pg.text();
        pg.ui.values.push_back("13");
        runParagraphItem(pg, {"Размер шрифта", "Другой"});
        runParagraphItem(pg, {"Стиль шрифта", "Курсив"});
        EXPECT_EQ(pg.text(), original) << r.page;
        EXPECT_FALSE(pg.snapshotTaken()) << r.page;
        EXPECT_EQ(pg.ui.questions.size(), 1u);
        EXPECT_TRUE(pg.ui.notices.empty());
    }
}

// Each row: a page with the cursor mark where no paragraph holds the cursor. The last "<p"
// before the cursor belongs to another element, which the commands restyled before; now they
// refuse with the message and leave the page and the undo snapshot as they were. A prompting
// item has asked its question by then.
TEST(ParagraphStyle, RefusedWhenTheCursorIsNotInAParagraph) {
    const std::string pages[] = {
        // in a heading after a paragraph, closed or left open
        kHead + "<p>а</p>\r\n<h2>Гла|ва</h2>" + kTail,
        kHead + "<p>а\r\n<h2>Гла|ва</h2>" + kTail,
        kHead + "<p>а</p>\r\n<p>б</p>\r\n<H3 style=\"color:red\">Гла|ва</H3>" + kTail,
        // between paragraphs, after the last one, before the first
        kHead + "<p>а</p>|\r\n<p>б</p>" + kTail,
        kHead + "<p>а</p>\r\nте|кст" + kTail,
        kHead + "те|кст <p>а</p>" + kTail,
        // in a preformatted block, which is no paragraph
        kHead + "<p>а</p>\r\n<pre>б|</pre>" + kTail,
        // a page typed by hand, without a body tag
        "x<p>а</p> б|",
    };
    const std::string message = "Установите курсор на абзац!";
    for (const std::string& page : pages) {
        for (const auto& item : {std::initializer_list<std::string_view>{"Размер шрифта", "8pt"},
                                 {"Выравнивание", "По центру"},
                                 {"Отступы", "Начала абзаца"}}) {
            MarkupPage pg(page);
            SetUndoText(pg.state, "older");
            pg.ui.values.push_back("20");
            const std::string original = pg.text();
            runParagraphItem(pg, item);
            EXPECT_EQ(pg.text(), original) << page;
            EXPECT_EQ(pg.undo(), "older") << page;
            EXPECT_EQ(pg.ui.notices, std::vector<std::string>{message}) << page;
        }
    }
}

// The caret stands after the rewritten stretch, and the rest of the page is kept even when
// the paragraph runs to the end of the text.
TEST(ParagraphStyle, ParagraphRunningToTheEnd) {
    MarkupPage pg(kHead + "<p>а|\r\nб");
    SetParagraphStyle(pg.state, "font-size:", "8pt");
    EXPECT_EQ(pg.text(), kHead + "<p style=\"font-size:8pt\">а\r\nб");
    EXPECT_EQ(pg.editor.selectionStart(), pg.editor.textLength());
}

// Right after start-up BodyStart is 0: a page typed by hand without a body tag is restyled
// wherever a paragraph tag stands before the cursor.
TEST(ParagraphStyle, TypedPageWithBodyStartZero) {
    MarkupPage pg("x<p>а|</p>");
    pg.state.BodyStart = 0;
    SetParagraphStyle(pg.state, "color:", "red");
    EXPECT_EQ(pg.text(), "x<p style=\"color:red\">а</p>");
    MarkupPage none("x<b>а|</b>");
    none.state.BodyStart = 0;
    SetParagraphStyle(none.state, "color:", "red");
    EXPECT_EQ(none.text(), "x<b>а</b>");
    EXPECT_FALSE(none.snapshotTaken());
}

TEST(ParagraphStyle, RestyleKeepsTextBetweenTags) {
    EXPECT_EQ(RestyleParagraphTags("a<p>b<p class=x>c", "color:", "red"),
              "a<p style=\"color:red\">b<p style=\"color:red\">c");
    EXPECT_EQ(RestyleParagraphTags("no tags", "color:", "red"), "no tags");
    EXPECT_EQ(RestyleParagraphTags("", "color:", "red"), "");
}

}  // namespace
}  // namespace vantorel
