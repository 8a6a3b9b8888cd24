// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/table_of_contents.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/heading_commands.h"
#include "convert/html_to_text.h"
#include "convert/text_to_html.h"
#include "tests/support/markup_page.h"

namespace vantorel {
namespace {

using test::MarkupPage;
using test::W;

// Converts the text with the default settings, in which just the page kind and the table of
// contents are varied. The text goes in as Windows-1251 and the page comes back in UTF-8, so the
// tests can compare it with plain literals. A failed conversion is reported but doesn't stop the
// caller, which then goes on with whatever the page holds.
std::string PageOf(std::string_view utf8Text, PageKind kind, bool toc) {
    ConversionSettings s = DefaultSettings();
    s.pageKind = kind;
    s.toc = toc;
    std::string page;
    EXPECT_TRUE(TextToHtmlPage(W(utf8Text), s, BuildPageTemplate(), page));
    return Cp1251ToUtf8(page);
}

bool Holds(std::string_view page, std::string_view part) {
    return page.find(part) != std::string_view::npos;
}

TEST(TableOfContents, HeadingIdsAreTransliterated) {
    // Tags are dropped and entities decoded before the letters are transliterated, and a run of
    // other characters becomes one hyphen, with none left at the ends: "AT&amp;T
    // &laquo;Цех&raquo;" gives "at-t-tsekh". An id that would begin with a digit gets "h-" in
    // front, a heading without letters or digits gives an empty id, and a long one is cut, 100
    // letters to 64.
    const struct {
        std::string text, id;
    } rows[] = {
        {"Глава 3. Зима", "glava-3-zima"},
        {"Ёлка и щука", "yolka-i-shchuka"},
        {"Подъезд, объём", "podezd-obyom"},
        {"Хлеб — соль!", "khleb-sol"},
        {"Їжак і ґанок", "yizhak-i-ganok"},
        {"Chapter One", "chapter-one"},
        {"<b>Жирный</b> текст", "zhirnyy-tekst"},
        {"AT&amp;T &laquo;Цех&raquo;", "at-t-tsekh"},
        {"12", "h-12"},
        {"  IV.  ", "iv"},
        {"* * *", ""},
        {"", ""},
        {std::string(100, 'a'), std::string(64, 'a')},
        {"Щщщщщщщщщщщщщщщщщ",
         std::string("shchshchshchshchshchshchshchshchshchshchshchshchshchshchshchshch")},
    };
    for (const auto& r : rows) EXPECT_EQ(HeadingId(W(r.text)), r.id) << r.text;
}

TEST(TableOfContents, MadeByTheConversionInBothPageKinds) {
    const std::string text =
        "Глава 1\r\n\r\nАбзац первый.\r\n\r\nГлава 2\r\n\r\nАбзац второй.\r\n\r\nГлава 1\r\n\r\n"
        "Абзац третий.\r\n";
    const struct {
        PageKind kind;
        std::string open, close;
    } rows[] = {
        {PageKind::Classic, "<body bgcolor=\"#e0e0e0\">\r\n<div class=\"toc\">", "</div>\r\n"},
        {PageKind::Html5, "<body>\r\n<nav class=\"toc\">", "</nav>\r\n"},
    };
    for (const auto& r : rows) {
        const std::string page = PageOf(text, r.kind, true);
        // One unbroken match from the body tag to the first heading shows that the table stands
        // directly between them, with nothing before or after it.
        EXPECT_TRUE(Holds(page, r.open +
                                    "\r\n<ul>\r\n"
                                    "<li><a href=\"#glava-1\">Глава 1</a></li>\r\n"
                                    "<li><a href=\"#glava-2\">Глава 2</a></li>\r\n"
                                    "<li><a href=\"#glava-1-2\">Глава 1</a></li>\r\n"
                                    "</ul>\r\n" +
                                    r.close + "<h2 id=\"glava-1\">Глава 1</h2>"))
            << page;
        // The same text twice: ids unique on the page.
        EXPECT_TRUE(Holds(page, "<h2 id=\"glava-2\">Глава 2</h2>"));
        // The first "Глава 1" takes the plain id and the later one gets "-2"; the links in the
        // table above must carry the same suffix.
        EXPECT_TRUE(Holds(page, "<h2 id=\"glava-1-2\">Глава 1</h2>"));
        // Off, the page is the page of earlier versions.
        EXPECT_FALSE(Holds(PageOf(text, r.kind, false), "toc"));
        // The ids belong to the table: with it off, headings get none.
        EXPECT_FALSE(Holds(PageOf(text, r.kind, false), " id="));
    }
}

TEST(TableOfContents, FewerThanThreeHeadingsGiveNone) {
    for (const std::string text : {"Глава 1\r\n\r\nАбзац.\r\n\r\nГлава 2\r\n\r\nАбзац.\r\n",
                                   "Просто абзац текста.\r\n\r\nИ ещё один абзац.\r\n"}) {
        // The first text has two headings, one short of a table, and the second has none.
        // Comparing whole pages also shows that the headings got no ids.
        for (const PageKind kind : {PageKind::Classic, PageKind::Html5})
            EXPECT_EQ(PageOf(text, kind, true), PageOf(text, kind, false)) << text;
    }
}

TEST(TableOfContents, ListNestsByLevelAndKeepsIds) {
    // The headings mix the cases that matter: ids already there in either kind of quotes, a tag
    // with another attribute, an empty heading, and a step from h1 straight to h3, which opens one
    // nested list and not two. The last "Книга" gets the plain id "kniga" because the first one
    // keeps its own id, "start".
    const std::string page =
        W("<html><body>\r\n<h1 id=\"start\">Книга</h1>\r\n<h2>Часть</h2>\r\n<H3 class=x>Глава"
          "</H3>\r\n<h2 id='h-3'>Часть <i>вторая</i></h2>\r\n<h2></h2>\r\n<h1>12</h1>\r\n"
          "<h3>Книга</h3>\r\n</body></html>");
    std::string made = page;
    const TableOfContents toc = MakeTableOfContents(page, 6, false);
    EXPECT_EQ(toc.headings, 6);  // the empty heading is left out
    // The edits were worked out on page, so they are applied to an unchanged copy of it.
    ApplyPageEdits(made, toc.edits);
    EXPECT_EQ(Cp1251ToUtf8(made),
              "<html><body>\r\n<div class=\"toc\">\r\n<ul>\r\n"
              "<li><a href=\"#start\">Книга</a>\r\n<ul>\r\n"
              "<li><a href=\"#chast\">Часть</a>\r\n<ul>\r\n"
              "<li><a href=\"#glava\">Глава</a></li>\r\n</ul></li>\r\n"
              "<li><a href=\"#h-3\">Часть вторая</a></li>\r\n</ul></li>\r\n"
              "<li><a href=\"#h-12\">12</a>\r\n<ul>\r\n"
              "<li><a href=\"#kniga\">Книга</a></li>\r\n</ul></li>\r\n</ul>\r\n</div>\r\n"
              "<h1 id=\"start\">Книга</h1>\r\n<h2 id=\"chast\">Часть</h2>\r\n"
              "<H3 id=\"glava\" class=x>Глава</H3>\r\n<h2 id='h-3'>Часть <i>вторая</i></h2>\r\n"
              "<h2></h2>\r\n<h1 id=\"h-12\">12</h1>\r\n<h3 id=\"kniga\">Книга</h3>\r\n"
              "</body></html>");
    // Made again, it is the same page: the container is replaced, the ids are kept.
    const TableOfContents again = MakeTableOfContents(made, 6, true);
    // This second set of edits was worked out on made, so it must start from made and not from
    // page.
    std::string remade = made;
    ApplyPageEdits(remade, again.edits);
    EXPECT_EQ(remade, made);
    // With a minimum of seven, the six headings counted above are too few and nothing is to be
    // edited.
    EXPECT_TRUE(MakeTableOfContents(page, 6, false, 7).edits.empty());
}

// Headings changed by the commands after the conversion: they keep their ids, and
// "Вставка" > "Оглавление" makes the table again from what the page holds now.
TEST(TableOfContents, RemadeAfterTheHeadingCommands) {
    for (const PageKind kind : {PageKind::Classic, PageKind::Html5}) {
        std::string page = PageOf(
            "Глава 1\r\n\r\nАбзац один.\r\n\r\nГлава 2\r\n\r\nАбзац два.\r\n\r\nГлава 3\r\n\r\n"
            "Абзац три.\r\n",
            kind, true);
        // The cursor in "Глава 2": H3 keeps its id; a style keeps it too.
        page.insert(page.find("Глава 2</h2>") + 3, "|");
        // The constructor takes the "|" just inserted as the cursor and removes it, so the editor
        // holds the converted page itself.
        MarkupPage pg(page);
        RunMenuEntry(pg, true, {"Вставка", "Заголовок", "H3"});
        EXPECT_TRUE(Holds(pg.text(), "<h3 id=\"glava-2\">Глава 2</h3>"));
        SetHeadingStyle(pg.state, "color:red");
        EXPECT_TRUE(Holds(pg.text(), "<h3 id=\"glava-2\" style=\"color:red\">Глава 2</h3>"));
        // "Глава 1" back to a paragraph, keeping its id; "Абзац три." made a heading.
        pg.editor.setSelectionStart(W(pg.text().substr(0, pg.text().find("Глава 1</h2>"))).size());
        HeadingToParagraph(pg.state);
        EXPECT_TRUE(Holds(pg.text(), "<p id=\"glava-1\">Глава 1</p>"));
        // The editor counts Windows-1251 bytes while text() is UTF-8, so the part before the match
        // is converted before it is measured: "Абзац" is 10 bytes in UTF-8 and 5 in the editor.
        pg.editor.setSelectionStart(W(pg.text().substr(0, pg.text().find("Абзац три"))).size());
        MakeHeading(pg.state, '2');
        // Kept for the checks below: undo must lead back to exactly this text, and the new table
        // must start at the same place.
        const std::string before = pg.text();
        pg.editor.setSelectionStart(W(before.substr(0, before.find("три. </h2>"))).size());
        RunMenuEntry(pg, true, {"Вставка", "Оглавление"});
        const std::string after = pg.text();
        // The caret stays by the text it stood at.
        EXPECT_TRUE(pg.editor.textView()
                        .substr(static_cast<size_t>(pg.editor.selectionStart()))
                        .starts_with(W("три. </h2>")));
        EXPECT_EQ(pg.undo(), before);
        // "Глава 1" still has its id but is a paragraph now, so the table no longer links to it.
        EXPECT_FALSE(Holds(after, "href=\"#glava-1\""));
        // The list opens with an h3 and goes on with h2 headings, yet all three stand at one
        // level, since no shallower heading comes before the h3. The space at the end of "Абзац
        // три. " is left out of the link.
        EXPECT_TRUE(Holds(after,
                          "<ul>\r\n<li><a href=\"#glava-2\">Глава 2</a></li>\r\n"
                          "<li><a href=\"#glava-3\">Глава 3</a></li>\r\n"
                          "<li><a href=\"#abzats-tri\">Абзац три.</a></li>\r\n</ul>"));
        // The heading made by the command gets its id here, when the table is made again.
        EXPECT_TRUE(Holds(after, "<h2 id=\"abzats-tri\">Абзац три. </h2>"));
        // One table, where the old one stood.
        const std::string open = kind == PageKind::Html5 ? "<nav class=\"toc\">" : "<div class";
        // The first and the last match are the same one, so there is a single container.
        EXPECT_EQ(after.find(open), after.rfind(open));
        EXPECT_EQ(after.find(open), before.find(open));
        EXPECT_EQ(pg.ui.statuses.back(), "Оглавление: заголовков 3");
    }
}

TEST(TableOfContents, CommandWithoutHeadingsOrBody) {
    MarkupPage pg(
        test::PageAround("<div class=\"toc\">\r\n<ul>\r\n<li><a href=\"#a\">А</a></li>"
                         "\r\n</ul>\r\n</div>\r\n<p>Только|абзац</p>"));
    RunMenuEntry(pg, true, {"Вставка", "Оглавление"});
    // With no headings left, the old container goes together with its line break, and no empty
    // list is put in its place.
    EXPECT_EQ(pg.text(), test::PageAround("<p>Толькоабзац</p>"));
    EXPECT_EQ(pg.ui.notices, std::vector<std::string>{"На странице нет заголовков для оглавления"});

    // Here there is a heading but no body tag. The command must leave the text alone, take no undo
    // snapshot and give one notice.
    MarkupPage text("Простой текст|\r\n<h2>без тела</h2>");
    RunMenuEntry(text, true, {"Вставка", "Оглавление"});
    EXPECT_EQ(text.text(), "Простой текст\r\n<h2>без тела</h2>");
    EXPECT_FALSE(text.snapshotTaken());
    EXPECT_EQ(text.ui.notices.size(), 1u);
}

TEST(TableOfContents, HtmlToTextLeavesTheContainerOut) {
    const std::string text =
        "Глава 1\r\n\r\nАбзац первый.\r\n\r\nГлава 2\r\n\r\nАбзац второй.\r\n\r\nГлава 3\r\n";
    for (const PageKind kind : {PageKind::Classic, PageKind::Html5}) {
        const std::string with = W(PageOf(text, kind, true));
        const std::string without = W(PageOf(text, kind, false));
        // Without this check the comparisons below would also pass if no table had been made at
        // all.
        ASSERT_NE(with, without);
        // The pages differ in the container and in the heading ids, and neither may leave a trace
        // in the text.
        EXPECT_EQ(HtmlToText(with), HtmlToText(without));
        EXPECT_EQ(HtmlToText(with, PageCharset::Utf8), HtmlToText(without, PageCharset::Utf8));
    }
}

}  // namespace
}  // namespace vantorel
