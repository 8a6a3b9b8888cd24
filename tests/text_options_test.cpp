// SPDX-License-Identifier: GPL-2.0-or-later
// The options for texts of today: paragraphs separated by blank lines, typographic quotes and
// dashes, and "<", ">", "&" written as references.
#include "convert/text_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/page_template.h"
#include "convert/text_to_html.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

struct Page {
    std::string title;
    std::string body;  // what follows the body tag line, up to the page end
};

Page Convert(std::string_view text, const ConversionSettings& s) {
    const PageTemplate t = BuildPageTemplate();
    std::string page;
    EXPECT_TRUE(TextToHtmlPage(text, s, t, page)) << text;
    Page p;
    const size_t titleAt = t.PageHeadStart.size();
    p.title = page.substr(titleAt, page.find("</TITLE>") - titleAt);
    const std::string bodyTag = BodyTagLine(t, s);
    const size_t bodyAt = page.find(bodyTag) + bodyTag.size();
    p.body = page.substr(bodyAt, page.size() - t.PageEnd.size() - bodyAt);
    return p;
}

// A text (UTF-8 here, converted as Windows-1251) and the title and body it gives.
struct Row {
    std::string text;
    std::string title;
    std::string body;
};

ConversionSettings With(bool blankLines, bool typography, bool escape, bool pre = false) {
    ConversionSettings s = DefaultSettings();
    s.blanklines = blankLines;
    s.typography = typography;
    s.escape = escape;
    s.pre = pre;
    return s;
}

void Check(const ConversionSettings& s, const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        const Page p = Convert(W(r.text), s);
        EXPECT_EQ(p.title, W(r.title)) << r.text;
        EXPECT_EQ(p.body, W(r.body)) << r.text;
    }
}

TEST(BlankLineParagraphs, ARunOfLinesIsOneParagraph) {
    Check(
        With(true, false, false),
        {
            // Sentence ends and indents inside a run neither end nor open a paragraph.
            {"First line\r\nsecond line.\r\nThird line\r\n\r\nNext paragraph\r\nends here.\r\n", "",
             "<p>First line second line. Third line </p>\r\n<p>Next paragraph ends here. </p>"},
            {"  first\r\n  second\r\n\r\n  third.\r\n", "",
             "<p>first second </p>\r\n<p>third. </p>"},
            // Several blank lines are one separation; a line of blanks is an empty line.
            {"a\r\n\r\n\r\n\r\nb\r\n", "", "<p>a </p>\r\n<p>b </p>"},
            {"a\r\n   \r\nb\r\n", "", "<p>a </p>\r\n<p>b </p>"},
            // A divided word is joined; a hyphen that ends a paragraph stays.
            {"пере-\r\nнос и дефис-\r\n\r\nдальше\r\n", "",
             "<p>перенос и дефис- </p>\r\n<p>дальше </p>"},
            // The end of the text is as without the option.
            {"a\r\nb\r\n\r\n", "", "<p>a b </p>\r\n<p></p>\r\n</p>"},
            {"a\r\n\r\nX", "", "<p>a </p>\r\n<p>X</p>\r\n</p>"},
        });
}

TEST(BlankLineParagraphs, HeadingRulesHoldForAParagraphOfOneLine) {
    Check(With(true, false, false),
          {
              {"\r\nГлава 1\r\n\r\nТекст главы\r\nидёт дальше.\r\n\r\nВторой абзац.\r\n", "Глава 1",
               "<h2>Глава 1</h2>\r\n<p>Текст главы идёт дальше. </p>\r\n<p>Второй абзац. </p>"},
              // Without a blank line before it, a line of its own is a paragraph.
              {"Заголовок\r\n\r\nТекст.\r\n", "", "<p>Заголовок </p>\r\n<p>Текст. </p>"},
              // Lines of blanks count as the empty lines around a heading.
              {"x\r\n \r\nHead\r\n  \r\ny\r\n", "Head", "<p>x </p>\r\n<h2>Head</h2>\r\n<p>y </p>"},
              // Ten blanks make a heading of a paragraph of one line only.
              {"          Head\r\n\r\ntext\r\n", "", "<h2>Head</h2>\r\n<p>text </p>"},
              {"x\r\n\r\n          not a heading\r\nas it goes on\r\n", "",
               "<p>x </p>\r\n<p>not a heading as it goes on </p>"},
              {"x\r\n          nor this\r\n\r\n", "", "<p>x nor this </p>\r\n<p></p>\r\n</p>"},
          });
}

TEST(BlankLineParagraphs, NoParagraphEndsWhereALongTextIsCut) {
    // Without the option "Head" ends the first piece of the text and is no heading, and the
    // text's pieces leave marks; with it, only the blank lines count.
    const std::string a(9995, 'a'), b(3000, 'b');
    const std::string text = a + "\r\n\r\nHead\r\n\r\nbody.\r\n" + b + "\r\n";
    const Page p = Convert(text, With(true, false, false));
    EXPECT_EQ(p.title, "Head");
    EXPECT_EQ(p.body, "<p>" + a + " </p>\r\n<h2>Head</h2>\r\n<p>body. " + b + " </p>");
    // A paragraph across the place of the cut, and a blank line right there.
    std::string lines;
    const std::string line(61, 'w');
    while (lines.size() < 9999) lines += line + "\r\n";
    const std::string long1 = lines + "\r\nend\r\n" + std::string(4000, 'c') + "\r\n";
    const Page q = Convert(long1, With(true, false, false));
    std::string joined;
    for (size_t i = 0; i < lines.size(); i += line.size() + 2) joined += line + " ";
    EXPECT_EQ(q.body, "<p>" + joined + "</p>\r\n<p>end " + std::string(4000, 'c') + " </p>");
}

TEST(Typography, QuotesByTheirPlace) {
    Check(With(false, true, false),
          {
              {"Он сказал: \"Привет\".\r\n", "", "<p>Он сказал: «Привет». </p>"},
              // Nested quotes.
              {"\"Книга \"Война и мир\" у меня\"\r\n", "", "<p>«Книга „Война и мир“ у меня» </p>"},
              {"\"\"Вложенная\" сразу\"\r\n", "", "<p>«„Вложенная“ сразу» </p>"},
              // A line start opens, also in a line joined to the one before.
              {"Он ответил\r\n\"да\" и ушёл.\r\n", "", "<p>Он ответил «да» и ушёл. </p>"},
              // After an opening bracket.
              {"(\"а\") [\"б\"] {\"в\"}\r\n", "", "<p>(«а») [«б»] {«в»} </p>"},
              // The depth starts afresh in each paragraph.
              {"\"открыта.\r\n\"Новая\" строка.\r\n", "",
               "<p>«открыта. </p>\r\n<p>«Новая» строка. </p>"},
              // A closing quote with none open.
              {"слово\" и\r\n", "", "<p>слово» и </p>"},
          });
}

TEST(Typography, DashesAndEllipses) {
    Check(
        With(false, true, false),
        {
            {"Москва - столица, а Париж -- тоже.\r\n", "",
             "<p>Москва — столица, а Париж — тоже. </p>"},
            // Hyphens in words, before numbers, three of them: not dashes.
            {"слово-слово и -5 и --- и x--y 5-\r\n", "", "<p>слово-слово и -5 и --- и x--y 5</p>"},
            // A dash at a line end is no divided word: the lines are joined with a blank.
            {"Он шёл -\r\nи пришёл.\r\n", "", "<p>Он шёл — и пришёл. </p>"},
            {"Он шёл --\r\nи пришёл.\r\n", "", "<p>Он шёл — и пришёл. </p>"},
            {"пере-\r\nнос\r\n", "", "<p>перенос </p>"},
            // A dash at a line start.
            {"- Привет!\r\n", "", "<p>— Привет! </p>"},
            {"Ну... и....\r\n", "", "<p>Ну… и…. </p>"},
        });
    // With the spaces kept, the blank after a dash at the end stays too.
    ConversionSettings s = With(false, true, false);
    s.check5 = false;
    EXPECT_EQ(Convert(W("шёл - \r\nи\r\n"), s).body, W("<p>шёл —  и </p>"));
    s.typography = false;
    EXPECT_EQ(Convert(W("шёл - \r\nи\r\n"), s).body, W("<p>шёл -и </p>"));
}

TEST(Typography, LeavesTagsOfTheTextAndWhatTheEngineWrites) {
    Check(With(false, true, false),
          {
              // Inside a tag nothing changes, and the tag is passed over when a quote looks
              // at what stands before it.
              {"<a href=\"x.htm\" title=\"a - b...\">\"ссылка\"</a> - да\r\n", "",
               "<p><a href=\"x.htm\" title=\"a - b...\">«ссылка»</a> — да </p>"},
              {"<b\r\nclass=\"x\">\"жирный\"</b>\r\n", "", "<p><b class=\"x\">«жирный»</b> </p>"},
              // A "<" without a ">" holds the rest.
              {"a < b \"c\" - d\r\n", "", "<p>a < b \"c\" - d </p>"},
              // Headings and the title are text.
              {"\r\n\"Глава\" - первая\r\n\r\nтекст\r\n", "«Глава» — первая",
               "<h2>«Глава» — первая</h2>\r\n<p>текст </p>"},
          });
}

TEST(Typography, NeverInPreformattedMode) {
    const std::string text = W("\"a\" - b...\r\n");
    const Page p = Convert(text, With(false, true, false, true));
    EXPECT_EQ(p.title, text.substr(0, text.size() - 2));
    EXPECT_EQ(p.body, "<pre>" + text + "</pre>\r\n");
}

TEST(Escaping, MarkupCharactersBecomeReferences) {
    Check(With(false, false, true),
          {
              {"a < b && c > d\r\n", "", "<p>a &lt; b &amp;&amp; c &gt; d </p>"},
              // An "&" that starts a reference stays.
              {"&amp; &#8776; &#x2248; &nbsp; &Ouml; &x1;\r\n", "",
               "<p>&amp; &#8776; &#x2248; &nbsp; &Ouml; &x1; </p>"},
              {"&; &#; &#x; &1; &a &#12a; & amp;\r\n", "",
               "<p>&amp;; &amp;#; &amp;#x; &amp;1; &amp;a &amp;#12a; &amp; amp; </p>"},
              // Tags of the text become text; the title too.
              {"\r\n<b>A & B</b>\r\n\r\nx\r\n", "&lt;b&gt;A &amp; B&lt;/b&gt;",
               "<h2>&lt;b&gt;A &amp; B&lt;/b&gt;</h2>\r\n<p>x </p>"},
          });
}

TEST(Escaping, AlsoInPreformattedMode) {
    const Page p = Convert("<b>&</b>\r\na &lt; b\r\n", With(false, false, true, true));
    EXPECT_EQ(p.title, "&lt;b&gt;&amp;&lt;/b&gt;");
    EXPECT_EQ(p.body, "<pre>&lt;b&gt;&amp;&lt;/b&gt;\r\na &lt; b\r\n</pre>\r\n");
}

TEST(TextOptions, AllThreeTogether) {
    Check(With(true, true, true),
          {
              {"\r\n\"Глава\" <1>\r\n\r\nОн сказал: \"a < b\r\n& \"c\" -\r\nно...\"\r\n\r\n"
               "          Конец &amp; всё\r\n\r\n",
               "«Глава» &lt;1&gt;",
               "<h2>«Глава» &lt;1&gt;</h2>\r\n"
               "<p>Он сказал: «a &lt; b &amp; „c“ — но…» </p>\r\n"
               "<h2>Конец &amp; всё</h2>\r\n<p></p>\r\n</p>"},
          });
    // Preformatted: only the escaping.
    const std::string text = W("\"a\" - <b>\r\n\r\nc\r\n");
    const Page p = Convert(text, With(true, true, true, true));
    EXPECT_EQ(p.body, W("<pre>\"a\" - &lt;b&gt;\r\n\r\nc\r\n</pre>\r\n"));
}

TEST(TextOptions, LinksInEscapedText) {
    ConversionSettings s = With(false, true, true);
    s.check2 = true;
    const auto page = TextFileToPage(
        W("Адрес: <http://a.ru/?x=1&y=2>, почта \"mailto:me@a.ru\".\r\n"), s, BuildPageTemplate());
    ASSERT_TRUE(page);
    EXPECT_NE(page->find(W("<p>Адрес: &lt;<a href=\"http://a.ru/?x=1&amp;y=2\">"
                           "http://a.ru/?x=1&amp;y=2</a>&gt;, почта «<a "
                           "href=\"mailto:me@a.ru\">mailto:me@a.ru</a>». </p>")),
              std::string::npos)
        << *page;
}

TEST(TextOptions, StylerOnItsOwn) {
    TextStyler styler(true, true);
    EXPECT_EQ(styler.styled("\"a\" & <b> - c..."), W("«a» &amp; &lt;b&gt; — c…"));
    EXPECT_TRUE(StartsReference("x&amp;", 1));
    EXPECT_FALSE(StartsReference("x&amp", 1));
    EXPECT_FALSE(StartsReference("&" + std::string(60, 'a') + ";", 0));
    EXPECT_FALSE(TextStyler(false, false).active());
}

}  // namespace
}  // namespace vantorel
