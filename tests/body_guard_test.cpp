// SPDX-License-Identifier: GPL-2.0-or-later
// The markup commands write nothing before the page's body tag as the page holds it when they
// run, whatever BodyStart was last recorded.
#include <gtest/gtest.h>

#include "commands/heading_commands.h"
#include "commands/menus.h"
#include "commands/paragraph_commands.h"
#include "commands/selection_commands.h"
#include "tests/support/markup_page.h"

namespace vantorel {
namespace {

using test::MarkupPage;
using Path = std::initializer_list<std::string_view>;

constexpr const char* kHeadStart = "x<HTML><HEAD><TITLE>Заглавие</TITLE>";
constexpr const char* kHeadEnd = "</HEAD>\r\n<body>\r\n";
constexpr const char* kTail = "\r\n</body></HTML>";
// A line typed into the head by hand after the page was made.
constexpr const char* kMeta = "<META NAME=\"keywords\" CONTENT=\"глава, абзац, текст\">";

std::string page(std::string_view headEdit, std::string_view body) {
    return std::string(kHeadStart) + std::string(headEdit) + kHeadEnd + std::string(body) + kTail;
}

std::string withoutMarks(std::string_view marked) {
    std::string s;
    for (const char c : marked)
        if (c != '|' && c != '[' && c != ']') s += c;
    return s;
}

// Each row: text typed into the head (with the cursor or selection mark there, or in the
// body) after the body start was recorded, the command, and the notice it gives. Before, the
// guards compared with the recorded body start, which the typing had left behind, and most of
// these commands wrote into the head ("<M</p><p>ETA ..." and the like); now the page stays as
// it was.
TEST(BodyGuard, AHeadEditedByHandIsNeverWrittenInto) {
    const std::string meta = kMeta;
    const struct {
        std::string head;
        const char* body;
        bool mainMenu;
        Path path;
        const char* notice;
    } rows[] = {
        {"<META NAME=\"keywords\" CONTENT=\"глава, абзац, текст, стра|ница\">",
         "<p>a</p>",
         false,
         {"Разъединить абзацы"},
         "Установите курсор на место разъединения!"},
        {meta + "[<!-- черновик -->]",
         "<p>a</p>",
         false,
         {"Выделенный текст", "Размер шрифта", "8pt"},
         ""},
        {meta + "<p>Черно|вик</p>", "<p>a</p>", false, {"Абзац", "Размер шрифта", "8pt"}, ""},
        {meta + "<p>Черно[вик</p>", "<p>a]</p>", false, {"Объединить абзацы"}, ""},
        {meta + "<p>Черно[вик</p>",
         "<p>a]</p>",
         false,
         {"Выделенный текст", "Авторский формат"},
         ""},
        {meta + "<p>Черно|вик</p>",
         "<p>a</p>",
         true,
         {"Вставка", "Рисунок", "Без обтекания текстом"},
         "Выберите место для рисунка!"},
        {meta + "<!-- [http://a.ru/] -->",
         "<p>a</p>",
         true,
         {"Вставка", "Ссылка", "HTTP и FTP адрес"},
         ""},
        {meta + "<h1>Черно|вик</h1>",
         "<p>a</p>",
         false,
         {"Заголовки", "Изменить размер шрифта", "24pt"},
         "Установите курсор на заголовок!"},
        {meta + "<h1>Черно|вик</h1>", "<p>a</p>", true, {"Вставка", "Заголовок", "H2"}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.head);
        MarkupPage pg(page(row.head, row.body));
        // recorded before the head was typed into
        pg.state.BodyStart = static_cast<Pos>(page("", "").find("<body"));
        pg.ui.files = {{true, "/p.gif"}};
        const std::string before = pg.text();
        test::RunMenuEntry(pg, row.mainMenu, row.path);
        EXPECT_EQ(pg.text(), before);
        if (*row.notice) {
            EXPECT_EQ(pg.ui.notices, std::vector<std::string>{row.notice});
        } else {
            EXPECT_TRUE(pg.ui.notices.empty());
        }
    }
    // The title of a page, which the links never looked at.
    MarkupPage title("x<HTML><HEAD><TITLE>[http://a.ru/]</TITLE></HEAD>\r\n<body>\r\n<p>a</p>");
    const std::string before = title.text();
    test::RunMenuEntry(title, true, {"Вставка", "Ссылка", "HTTP и FTP адрес"});
    EXPECT_EQ(title.text(), before);
}

// A page typed by hand that begins with its body tag: the guards find that tag too (the span
// went in before it, "<span ...><body>...", before). Each row: the page with its mark, the
// command, the page afterwards ("" when unchanged).
TEST(BodyGuard, APageBeginningWithItsBodyTag) {
    const struct {
        const char* page;
        bool mainMenu;
        Path path;
        const char* after;
    } rows[] = {
        {"[<body>\r\n<p>a]</p>", false, {"Выделенный текст", "Стиль шрифта", "Курсив"}, ""},
        {"<bo|dy>\r\n<p>a</p>", false, {"Разъединить абзацы"}, ""},
        {"[<body>\r\n<p>a]</p>", true, {"Вставка", "Ссылка", "HTTP и FTP адрес"}, ""},
        {"<body>\r\n<p>[a]</p>",
         false,
         {"Выделенный текст", "Стиль шрифта", "Курсив"},
         "<body>\r\n<p><span style=\"font-style:italic\">a</span></p>"},
        {"<body>\r\n<p>a|</p>",
         false,
         {"Абзац", "Стиль шрифта", "Курсив"},
         "<body>\r\n<p style=\"font-style:italic\">a</p>"},
        {"<body>\r\n<p>a|b</p>", false, {"Разъединить абзацы"}, "<body>\r\n<p>a</p><p>b</p>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.page);
        MarkupPage pg(row.page);
        const std::string before = pg.text();
        test::RunMenuEntry(pg, row.mainMenu, row.path);
        EXPECT_EQ(pg.text(), *row.after ? std::string(row.after) : before);
    }
}

// After "Весь текст" has grown the style block and Undo has taken the page back, the recorded
// body start lies past the real one; the first characters of the body were refused then, and
// are worked on now. Each row: the body with its mark, the command, the body afterwards.
TEST(BodyGuard, AStaleBodyStartDoesNotRefuseTheBody) {
    const std::string head =
        "x<HTML><HEAD><STYLE TYPE=\"text/css\">\r\nh1 {color:red}\r\n</STYLE></HEAD>\r\n<body>";
    const struct {
        const char* body;
        Path path;
        const char* after;
    } rows[] = {
        {"<p>a|b</p>", {"Разъединить абзацы"}, "<p>a</p><p>b</p>"},
        {"<p>[a]</p>",
         {"Выделенный текст", "Стиль шрифта", "Курсив"},
         "<p><span style=\"font-style:italic\">a</span></p>"},
        {"<p>a|</p>",
         {"Абзац", "Выравнивание", "По центру"},
         "<p style=\"text-align:center\">a</p>"},
        {"<p>[a</p><p>b]</p>", {"Объединить абзацы"}, "<p>ab</p>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        MarkupPage pg(head + row.body);
        const Pos cursor = pg.editor.selectionStart();
        const Pos length = pg.editor.selectionLength();
        test::RunMenuEntry(pg, false, {"Весь текст", "Размер шрифта", "12pt"});
        ASSERT_GT(pg.state.BodyStart, static_cast<Pos>(head.find("<body")));
        test::RunMenuEntry(pg, false, {"Отмена (Undo)"});
        ASSERT_EQ(pg.text(), withoutMarks(head + row.body));
        pg.editor.setSelectionStart(cursor);
        pg.editor.setSelectionLength(length);
        test::RunMenuEntry(pg, false, row.path);
        EXPECT_EQ(pg.text(), head + row.after);
        EXPECT_TRUE(pg.ui.notices.empty());
    }
}

}  // namespace
}  // namespace vantorel
