// SPDX-License-Identifier: GPL-2.0-or-later
#include "markup/headings.h"

#include <gtest/gtest.h>

#include "commands/heading_commands.h"
#include "commands/menus.h"
#include "tests/support/markup_page.h"

namespace vantorel {
namespace {

using test::MarkupPage;

const std::string kHead = "x<HTML><HEAD><TITLE>Т</TITLE></HEAD>\r\n<body bgcolor=\"#FFFFFF\">\r\n";
const std::string kTail = "\r\n<p>после</p>\r\n</body></HTML>";
const std::string kMessage = "Установите курсор на заголовок!";

void runEntry(MarkupPage& pg, const std::vector<MenuEntry>& tree,
              std::initializer_list<std::string_view> path) {
    const MenuEntry* e = FindMenuEntry(tree, path);
    ASSERT_NE(e, nullptr) << *(path.end() - 1);
    ASSERT_TRUE(e->command) << *(path.end() - 1);
    e->command(pg.state);
}

void runHeadingItem(MarkupPage& pg, std::initializer_list<std::string_view> path) {
    const auto menu = ContextMenuTable();
    const MenuEntry* headings = FindMenuEntry(menu, {"Заголовки"});
    ASSERT_NE(headings, nullptr);
    runEntry(pg, headings->children, path);
}

// Each row: the body's element with the cursor mark, the item, the element afterwards; the
// head, the body tag and the paragraph after it stay as they were.
TEST(Headings, StyleItemsWriteTheirDeclaration) {
    const struct {
        const char* before;
        std::initializer_list<std::string_view> item;
        const char* after;
    } rows[] = {
        {"<h2>Гла|ва</h2>",
         {"Изменить размер шрифта", "24pt"},
         "<h2 style=\"font-size:24pt\">Глава</h2>"},
        {"<h2 style=\"font-size:24pt\">Глава|</h2>",
         {"Изменить цвет шрифта", "Темно-синий"},
         "<h2 style=\"color:#000080;font-size:24pt\">Глава</h2>"},
        {"<h2 style=\"color:#000080;font-size:24pt\">Гл|ава</h2>",
         {"Изменить размер шрифта", "36pt"},
         "<h2 style=\"color:#000080;font-size:36pt\">Глава</h2>"},
        // an empty colour left by a cancelled dialog takes the next colour cleanly
        {"<h1 style=\"color:\">а|</h1>",
         {"Изменить цвет шрифта", "Черный"},
         "<h1 style=\"color:#000000\">а</h1>"},
        {"<h1 style=\"color:;font-size:8pt\">а|</h1>",
         {"Изменить цвет шрифта", "Темно-коричневый"},
         "<h1 style=\"color:#a0522d;font-size:8pt\">а</h1>"},
        {"<h3 align=\"center\">а|</h3>",
         {"Изменить стиль шрифта", "Курсив"},
         "<h3 style=\"font-style:italic\">а</h3>"},
        {"<h3>а|</h3>",
         {"Изменить стиль шрифта", "Подчеркнутый"},
         "<h3 style=\"text-decoration:underline\">а</h3>"},
        {"<h4>а|</h4>",
         {"Изменить имя шрифта", "Times New Roman"},
         "<h4 style=\"font-family:'Times New Roman'\">а</h4>"},
        {"<h5>а|</h5>", {"Выравнивание", "По центру"}, "<h5 style=\"text-align:center\">а</h5>"},
        {"<p>а</p>\r\n<h6>б|</h6>",
         {"Изменить размер шрифта", "48pt"},
         "<p>а</p>\r\n<h6 style=\"font-size:48pt\">б</h6>"},
        // a property is found only where a declaration starts, never inside a longer name
        {"<h2 style=\"background-color:#fff\">а|</h2>",
         {"Изменить цвет шрифта", "Черный"},
         "<h2 style=\"color:#000000;background-color:#fff\">а</h2>"},
        {"<h2 style=\"background-color:#fff; color:red\">а|</h2>",
         {"Изменить цвет шрифта", "Черный"},
         "<h2 style=\"background-color:#fff; color:#000000\">а</h2>"},
        // the heading's id stays, so that links to it still find it; other attributes go
        {"<h2 id=\"glava-1\" class=x>а|</h2>",
         {"Изменить размер шрифта", "24pt"},
         "<h2 id=\"glava-1\" style=\"font-size:24pt\">а</h2>"},
        {"<h2 ID='a b'>а|</h2>",
         {"Выравнивание", "По центру"},
         "<h2 ID='a b' style=\"text-align:center\">а</h2>"},
        {"<h2 id=\"x\" style=\"color:red\">а|</h2>",
         {"Изменить цвет шрифта", "Черный"},
         "<h2 id=\"x\" style=\"color:#000000\">а</h2>"},
        // an unquoted style attribute has its value replaced too
        {"<h2 style=font-size:8pt>а|</h2>",
         {"Изменить размер шрифта", "12pt"},
         "<h2 style=font-size:12pt>а</h2>"},
    };
    for (const auto& r : rows) {
        MarkupPage pg(kHead + r.before + kTail);
        const std::string original = pg.text();
        runHeadingItem(pg, r.item);
        EXPECT_EQ(pg.text(), kHead + r.after + kTail) << r.before;
        EXPECT_EQ(pg.undo(), original) << r.before;
        EXPECT_TRUE(pg.ui.notices.empty()) << r.before;
    }
}

TEST(Headings, OtherColourTakesTheDialogsCode) {
    MarkupPage pg(kHead + "<h1>а|</h1>" + kTail);
    pg.ui.colors.push_back("#ABCDEF");
    runHeadingItem(pg, {"Изменить цвет шрифта", "Другой"});
    EXPECT_EQ(pg.text(), kHead + "<h1 style=\"color:#ABCDEF\">а</h1>" + kTail);
    // cancelled: nothing changes, no snapshot
    MarkupPage cancelled(kHead + "<h1>а|</h1>" + kTail);
    runHeadingItem(cancelled, {"Изменить цвет шрифта", "Другой"});
    EXPECT_EQ(cancelled.text(), kHead + "<h1>а</h1>" + kTail);
    EXPECT_FALSE(cancelled.snapshotTaken());
    EXPECT_TRUE(cancelled.ui.notices.empty());
    // the dialog comes before the check of the cursor
    MarkupPage refused(kHead + "<p>а|</p>" + kTail);
    refused.ui.colors.push_back("#ABCDEF");
    runHeadingItem(refused, {"Изменить цвет шрифта", "Другой"});
    EXPECT_EQ(refused.ui.colorDialogs, 1);
    EXPECT_EQ(refused.ui.notices, std::vector<std::string>{kMessage});
}

// The heading-only commands refuse off a heading: message, no change, no snapshot.
TEST(Headings, RefuseWhenTheCursorIsNotOnAHeading) {
    const std::string pages[] = {
        // cursor in the page head
        "x<HTML><HEAD><TITLE>Т|</TITLE></HEAD>\r\n<body>\r\n<h1>а</h1></body></HTML>",
        // a heading first, the cursor in the paragraph after it
        kHead + "<h1>а</h1>\r\n<p>б|</p>" + kTail,
        // in the body before any element
        kHead + "те|кст<h1>а</h1>" + kTail,
        // no body tag at all
        "x<h1>а|</h1>",
    };
    for (const std::string& page : pages) {
        for (const auto& item :
             {std::initializer_list<std::string_view>{"Преобразовать заголовок в абзац"},
              {"Изменить размер шрифта", "12pt"},
              {"Выравнивание", "По левому краю"}}) {
            MarkupPage pg(page);
            const std::string original = pg.text();
            runHeadingItem(pg, item);
            EXPECT_EQ(pg.text(), original) << page;
            EXPECT_FALSE(pg.snapshotTaken()) << page;
            EXPECT_EQ(pg.ui.notices, std::vector<std::string>{kMessage}) << page;
        }
    }
}

// Each row: the element with the cursor mark, the level, the result.
TEST(Headings, MakeHeading) {
    const struct {
        const char* before;
        const char* level;
        const char* after;
    } rows[] = {
        {"<p style=\"color:red\">Те|кст</p>", "H3", "<h3>Текст</h3>"},
        {"<h1>За|головок</h1>", "H2", "<h2>Заголовок</h2>"},
        {"<h1>а</h1>\r\n<p>б|</p>", "H1", "<h1>а</h1>\r\n<h1>б</h1>"},
        {"<P>а|</P>", "H6", "<h6>а</h6>"},
        {"<p>\r\nа|\r\n</p>", "H4", "<h4>\r\nа\r\n</h4>"},
        // no whole element holds the cursor: nothing changes
        {"те|кст<p>а</p>", "H1", "текст<p>а</p>"},
        {"<p>а</p>|\r\n<p>б</p>", "H1", "<p>а</p>\r\n<p>б</p>"},
        {"<pre>а|</pre>", "H1", "<pre>а</pre>"},
        {"<hr>а|", "H1", "<hr>а"},
        {"<p cl|ass=x </p>", "H1", "<p class=x </p>"},  // the opening tag never ends
        {"<h2>Те|кст</h2>", "H2", "<h2>Текст</h2>"},    // that heading already
        // the id stays with the element, its other attributes go
        {"<h1 id=\"glava-1\" style=\"color:red\">За|головок</h1>", "H2",
         "<h2 id=\"glava-1\">Заголовок</h2>"},
        {"<p class=c id=abz>Те|кст</p>", "H3", "<h3 id=abz>Текст</h3>"},
        {"<h1 id=\"open>За|головок</h1>", "H2", "<h2>Заголовок</h2>"},  // its quote never closes
    };
    for (const auto& r : rows) {
        MarkupPage pg(kHead + r.before + kTail);
        const std::string original = pg.text();
        runHeadingItem(pg, {"Преобразовать абзац в заголовок", r.level});
        EXPECT_EQ(pg.text(), kHead + r.after + kTail) << r.before;
        // the snapshot is taken only when the page changes
        if (pg.text() != original) {
            EXPECT_EQ(pg.undo(), original) << r.before;
        } else {
            EXPECT_FALSE(pg.snapshotTaken()) << r.before;
        }
        EXPECT_TRUE(pg.ui.notices.empty());
    }
}

// Each row: a page typed by hand, with the cursor mark, the "Вставка > Заголовок" item, and
// the page afterwards. A body tag at the very first character is a body tag too, and a page
// without one is all body.
TEST(Headings, MakeHeadingOnAPageTypedByHand) {
    const struct {
        const char* before;
        const char* level;
        const char* after;
    } rows[] = {
        {"<body>\r\n<p>Te|xt</p>", "H2", "<body>\r\n<h2>Text</h2>"},
        {"<BODY bgcolor=\"#fff\">\r\n<h1>a|</h1>\r\n<p>b</p>", "H3",
         "<BODY bgcolor=\"#fff\">\r\n<h3>a</h3>\r\n<p>b</p>"},
        {"<body><p>a</p><p>б|</p></body>", "H6", "<body><p>a</p><h6>б</h6></body>"},
        // no body tag at all
        {"x<p>Te|xt</p>", "H2", "x<h2>Text</h2>"},
        {"x<h1>a|</h1>\r\n<p>b</p>", "H3", "x<h3>a</h3>\r\n<p>b</p>"},
        {"x<p>a</p>\r\n<p style=\"color:red\">б|</p>", "H1", "x<p>a</p>\r\n<h1>б</h1>"},
    };
    for (const auto& r : rows) {
        MarkupPage pg(r.before);
        const std::string original = pg.text();
        runEntry(pg, MainMenuTable(), {"Вставка", "Заголовок", r.level});
        EXPECT_EQ(pg.text(), r.after) << r.before;
        EXPECT_EQ(pg.undo(), original) << r.before;
        EXPECT_TRUE(pg.ui.notices.empty());
    }
    // No whole element holds the cursor there: nothing changes and the undo copy stays.
    // (A tag at the very first character is never found; a cursor before a body tag that
    // comes later is in the head.)
    for (const char* page : {"<body>\r\nte|xt", "<body>\r\n<p>a</p>|", "<p>a|</p>", "x<p>a</p>|",
                             "x<HEAD><p>a|</p></HEAD>\r\n<body>\r\n<p>b</p>"}) {
        MarkupPage pg(page);
        SetUndoText(pg.state, "older");
        const std::string original = pg.text();
        runEntry(pg, MainMenuTable(), {"Вставка", "Заголовок", "H1"});
        EXPECT_EQ(pg.text(), original) << page;
        EXPECT_EQ(pg.undo(), "older") << page;
    }
}

TEST(Headings, MakeHeadingLeavesTheHeadAndBodyAlone) {
    const std::string pages[] = {
        "x<HTML><HEAD><TITLE>Т|</TITLE></HEAD>\r\n<body>\r\n<h1>а</h1></body></HTML>",
        "x<HTML><HEAD></HEAD>\r\n<body>|\r\n<p>а</p></body></HTML>",
        kHead + "<p>а|",  // no closing tag
        kHead + "<h2>а|</html>",
    };
    for (const std::string& page : pages) {
        MarkupPage pg(page);
        const std::string original = pg.text();
        MakeHeading(pg.state, '1');
        EXPECT_EQ(pg.text(), original) << page;
    }
}

TEST(Headings, InsertMenuMakesHeadings) {
    for (const char* level : {"H1", "H2", "H3", "H4", "H5", "H6"}) {
        MarkupPage pg(kHead + "<p>а|</p>" + kTail);
        runEntry(pg, MainMenuTable(), {"Вставка", "Заголовок", level});
        const std::string digit(1, level[1]);
        EXPECT_EQ(pg.text(), kHead + "<h" + digit + ">а</h" + digit + ">" + kTail) << level;
    }
}

TEST(Headings, HeadingToParagraph) {
    const struct {
        const char* before;
        const char* after;
    } rows[] = {
        {"<h3 style=\"color:#000080\">Весь | текст</h3>", "<p>Весь  текст</p>"},
        {"<p>а</p>\r\n<H2>б|\r\nв</H2>", "<p>а</p>\r\n<p>б\r\nв</p>"},
        {"<h2 style=\"color:red\" id=\"glava-2\">Гла|ва</h2>", "<p id=\"glava-2\">Глава</p>"},
    };
    for (const auto& r : rows) {
        MarkupPage pg(kHead + r.before + kTail);
        const std::string original = pg.text();
        runHeadingItem(pg, {"Преобразовать заголовок в абзац"});
        EXPECT_EQ(pg.text(), kHead + r.after + kTail) << r.before;
        EXPECT_EQ(pg.undo(), original);
        EXPECT_TRUE(pg.ui.notices.empty());
    }
    // past the heading's closing tag, or with no closing heading tag of its level (the next
    // heading's "</h2>" was taken for the open "<h3>"'s before): refused
    for (const std::string body :
         {"<h1>а</h1>|\r\n<h2>б</h2>", "<h1>а|</html>", "<hr>а|</h1>", "<h3>а|\r\n<h2>б</h2>"}) {
        MarkupPage pg(kHead + body + kTail);
        const std::string original = pg.text();
        HeadingToParagraph(pg.state);
        EXPECT_EQ(pg.text(), original) << body;
        EXPECT_EQ(pg.ui.notices, std::vector<std::string>{kMessage}) << body;
    }
}

TEST(Headings, RestyleHeadingTag) {
    EXPECT_EQ(RestyleHeadingTag("<h2 class=x>a", "color:red"), "<h2 style=\"color:red\">a");
    EXPECT_EQ(RestyleHeadingTag("<h2 style=\"color:blue;\">a", "color:red"),
              "<h2 style=\"color:red;\">a");
    EXPECT_EQ(RestyleHeadingTag("<h2 no end", "color:red"), "<h2 no end");
    EXPECT_EQ(RestyleHeadingTag("<hr>", "color:red"), "<hr style=\"color:red\">");
}

}  // namespace
}  // namespace vantorel
