// SPDX-License-Identifier: GPL-2.0-or-later
// Values typed at a prompt or chosen in the colour dialog go into a tag's attribute as
// attribute text, so that the tag stays whole; in the page's style block they stay as typed.
#include <gtest/gtest.h>

#include "commands/menus.h"
#include "tests/support/markup_page.h"

namespace vantorel {
namespace {

using test::MarkupPage;
using Path = std::initializer_list<std::string_view>;

constexpr const char* kHead =
    "x<HTML><HEAD><STYLE TYPE=\"text/css\">\r\np {color:#0}\r\n</STYLE></HEAD>\r\n";

// Each row: the page after the head with its mark, the command, the answer typed or chosen,
// and that part of the page afterwards. Before, a font name typed with its double quotes
// ended the attribute ("<span style="font-family:"Times New Roman"">").
TEST(AttributeValues, AnswersStayInsideTheirAttribute) {
    const struct {
        const char* body;
        bool mainMenu;
        Path path;
        const char* answer;
        bool color;  // the answer comes from the colour dialog
        const char* after;
    } rows[] = {
        {"<body>\r\n<p>a [b] c</p>",
         false,
         {"Выделенный текст", "Имя шрифта", "Другое"},
         "\"Times New Roman\"",
         false,
         "<body>\r\n<p>a <span style=\"font-family:&quot;Times New Roman&quot;\">b</span> c</p>"},
        {"<body>\r\n<p>a [b] c</p>",
         false,
         {"Выделенный текст", "Размер шрифта", "Другой"},
         "1\"><script>&",
         false,
         "<body>\r\n<p>a <span style=\"font-size:1&quot;&gt;&lt;script&gt;&amp;pt\">b</span> "
         "c</p>"},
        {"<body>\r\n<p>a [b] c</p>",
         false,
         {"Выделенный текст", "Цвет шрифта", "Другой"},
         "#1\" x=\"",
         true,
         "<body>\r\n<p>a <span style=\"color:#1&quot; x=&quot;\">b</span> c</p>"},
        {"<body>\r\n<p>а|</p>",
         false,
         {"Абзац", "Имя шрифта", "Другое"},
         "\"Times New Roman\"",
         false,
         "<body>\r\n<p style=\"font-family:&quot;Times New Roman&quot;\">а</p>"},
        {"<body>\r\n<p style=\"color:red\">а|</p>",
         false,
         {"Абзац", "Отступы", "От левого края"},
         "5\">",
         false,
         "<body>\r\n<p style=\"margin-left:5&quot;&gt;pt;color:red\">а</p>"},
        {"<body>\r\n<p style='color:red'>а|</p>",
         false,
         {"Абзац", "Имя шрифта", "Другое"},
         "'X'",
         false,
         "<body>\r\n<p style='font-family:&#39;X&#39;;color:red'>а</p>"},
        {"<body>\r\n<p style=color:red>а|</p>",
         false,
         {"Абзац", "Имя шрифта", "Другое"},
         "Times New Roman",
         false,
         "<body>\r\n<p style=\"font-family:Times New Roman;color:red\">а</p>"},
        {"<body>\r\n<p>а|</p>",
         false,
         {"Абзац", "Цвет шрифта", "Другой"},
         "<b>",
         true,
         "<body>\r\n<p style=\"color:&lt;b&gt;\">а</p>"},
        {"<body>\r\n<h2>а|</h2>",
         false,
         {"Заголовки", "Изменить цвет шрифта", "Другой"},
         "#1\"&",
         true,
         "<body>\r\n<h2 style=\"color:#1&quot;&amp;\">а</h2>"},
        {"<body>\r\n<h2 style=\"font-size:8pt\">а|</h2>",
         false,
         {"Заголовки", "Изменить цвет шрифта", "Другой"},
         "#1\"",
         true,
         "<body>\r\n<h2 style=\"color:#1&quot;;font-size:8pt\">а</h2>"},
        {"<body bgcolor=\"#fff\" text=x>\r\n<p>а</p>",
         true,
         {"Вставка", "Фон", "Выбрать цвет"},
         "#1\" onload=\"x",
         true,
         "<body bgcolor=\"#1&quot; onload=&quot;x\" text=x>\r\n<p>а</p>"},
        {"<body>\r\n<p>а</p>",
         true,
         {"Вставка", "Фон", "Выбрать цвет"},
         "<&>",
         true,
         "<body bgcolor=\"&lt;&amp;&gt;\">\r\n<p>а</p>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        MarkupPage pg(std::string(kHead) + row.body);
        (row.color ? pg.ui.colors : pg.ui.values).push_back(row.answer);
        test::RunMenuEntry(pg, row.mainMenu, row.path);
        EXPECT_EQ(pg.text(), std::string(kHead) + row.after);
        EXPECT_TRUE(pg.ui.notices.empty());
    }
}

// The "Весь текст" commands write into the style block, where the value stays as typed.
TEST(AttributeValues, TheStyleBlockTakesTheAnswerAsTyped) {
    MarkupPage pg(std::string(kHead) + "<body>\r\n<p>а|</p>");
    pg.ui.values = {"\"Times New Roman\" & <x>"};
    test::RunMenuEntry(pg, false, {"Весь текст", "Имя шрифта", "Другое"});
    EXPECT_EQ(pg.text(),
              "x<HTML><HEAD><STYLE TYPE=\"text/css\">\r\np {font-family:\"Times New Roman\" & "
              "<x>;color:#0}\r\n</STYLE></HEAD>\r\n<body>\r\n<p>а</p>");
}

}  // namespace
}  // namespace vantorel
