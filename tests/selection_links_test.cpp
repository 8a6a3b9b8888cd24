// SPDX-License-Identifier: GPL-2.0-or-later
#include <gtest/gtest.h>

#include "commands/menus.h"
#include "commands/selection_commands.h"
#include "tests/support/markup_page.h"

namespace vantorel {
namespace {

using test::MarkupPage;

constexpr const char* kTagsMessage = "Неверно выделен текст. Внутри\r\nне должно быть тегов!";
constexpr const char* kHttp = "HTTP и FTP адрес";
constexpr const char* kEmail = "E-mail адрес";

// Each row: the body with its selection, the "Вставка > Ссылка" item, the body afterwards
// ("" when unchanged) and the notice. A selection that holds "<" or ">", or starts or ends
// inside a tag, is no address ("</b[ody>]" became "</b<a href="ody>">ody></a>" before).
TEST(SelectionLinks, LinkItems) {
    const struct {
        const char* body;
        const char* item;
        const char* after;
        const char* notice;
    } rows[] = {
        {"<p>see [http://a.ru/x] now</p>", kHttp,
         "<p>see <a href=\"http://a.ru/x\">http://a.ru/x</a> now</p>", ""},
        // The scheme the item stands for goes before an address that lacks it.
        {"<p>mail [me@a.ru]</p>", kEmail, "<p>mail <a href=\"mailto:me@a.ru\">me@a.ru</a></p>", ""},
        {"<p>[MailTo:me@a.ru]</p>", kEmail, "<p><a href=\"MailTo:me@a.ru\">MailTo:me@a.ru</a></p>",
         ""},
        {"<p>[www.a.ru/x]</p>", kHttp, "<p><a href=\"http://www.a.ru/x\">www.a.ru/x</a></p>", ""},
        {"<p>[WWW.a.ru]</p>", kHttp, "<p><a href=\"http://WWW.a.ru\">WWW.a.ru</a></p>", ""},
        {"<p>[ftp://www.a.ru]</p>", kHttp, "<p><a href=\"ftp://www.a.ru\">ftp://www.a.ru</a></p>",
         ""},
        {"<p>[a.ru]</p>", kHttp, "<p><a href=\"a.ru\">a.ru</a></p>", ""},
        // "&" and the double quote go into the address as attribute text
        {"<p>[http://a.ru/?a=1&b=\"2\"]</p>", kHttp,
         "<p><a href=\"http://a.ru/?a=1&amp;b=&quot;2&quot;\">http://a.ru/?a=1&b=\"2\"</a></p>",
         ""},
        {"<p>x</p>\r\n</b[ody>]", kHttp, "", kTagsMessage},
        {"<p>[a <b>b</b>]</p>", kHttp, "", kTagsMessage},
        {"<p>[a > b]</p>", kEmail, "", kTagsMessage},
        {"<p[ class=x]>a</p>", kHttp, "", kTagsMessage},
        {"<p>[a</]p>", kHttp, "", kTagsMessage},
        {"<p>a|</p>", kHttp, "", "Выделите адрес HTTP!"},
        {"<p>a|</p>", kEmail, "", "Выделите адрес E-Mail!"},
    };
    const std::vector<MenuEntry> menu = MainMenuTable();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        MarkupPage pg(test::PageAround(row.body));
        SetUndoText(pg.state, "older");
        const std::string before = pg.text();
        const MenuEntry* e = FindMenuEntry(menu, {"Вставка", "Ссылка", row.item});
        ASSERT_TRUE(e && e->command);
        e->command(pg.state);
        if (*row.after) {
            EXPECT_EQ(pg.text(), test::PageAround(row.after));
            EXPECT_EQ(pg.undo(), before);
        } else {
            EXPECT_EQ(pg.text(), before);
            EXPECT_EQ(pg.undo(), "older");
        }
        if (*row.notice) {
            EXPECT_EQ(pg.ui.notices, std::vector<std::string>{row.notice});
        } else {
            EXPECT_TRUE(pg.ui.notices.empty());
        }
    }
}

// A selection in the head, or in the body tag itself, is refused silently, as the span's is.
TEST(SelectionLinks, NothingBeforeTheBody) {
    for (const char* marked :
         {"x<HTML><HEAD><TITLE>[http://a.ru]</TITLE></HEAD>\r\n<body>\r\n<p>a</p>",
          "x<HTML><HEAD></HEAD>\r\n<bo[dy]>\r\n<p>a</p>"}) {
        MarkupPage pg(marked);
        const std::string before = pg.text();
        MakeLinkFromSelection(pg.state, SelectionLink::Web);
        EXPECT_EQ(pg.text(), before) << marked;
        EXPECT_TRUE(pg.ui.notices.empty()) << marked;
        EXPECT_FALSE(pg.snapshotTaken()) << marked;
    }
}

}  // namespace
}  // namespace vantorel
