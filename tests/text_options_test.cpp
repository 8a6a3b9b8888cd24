// SPDX-License-Identifier: GPL-2.0-or-later
// The options for texts of today: paragraphs separated by blank lines, typographic quotes and
// dashes, and "<", ">", "&" written as references.
#include "convert/text_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/page_template.h"
#include "convert/text_to_html.h"
#include "tests/support/page_parts.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

using Page = test::PageParts;

Page Convert(std::string_view text, const ConversionSettings& s) {
    const PageTemplate t = BuildPageTemplate();
    std::string page;
    EXPECT_TRUE(TextToHtmlPage(text, s, t, page)) << text;
    return test::SplitPage(page, t, s);
}

// A text (UTF-8 here, converted as Windows-1251) and the title and body it gives.
struct Row {
    std::string text;
    std::string title;
    std::string body;
};

// blankLines: paragraphs set apart by empty lines; else by indents, as the old e-texts.
ConversionSettings With(bool blankLines, bool typography, bool escape, bool pre = false) {
    ConversionSettings s = DefaultSettings();
    s.paragraphs = blankLines ? ParagraphConvention::Blank : ParagraphConvention::Indent;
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
    // With no heading, the first line is the title when it is short.
    Check(With(true, false, false),
          {
              // Sentence ends and indents inside a run neither end nor open a paragraph.
              {"First line\r\nsecond line.\r\nThird line\r\n\r\nNext paragraph\r\nends here.\r\n",
               "First line",
               "<p>First line second line. Third line </p>\r\n<p>Next paragraph ends here. </p>"},
              {"  first\r\n  second\r\n\r\n  third.\r\n", "first",
               "<p>first second </p>\r\n<p>third. </p>"},
              // Several blank lines are one separation; a line of blanks is an empty line.
              {"a.\r\n\r\n\r\n\r\nb.\r\n", "a.", "<p>a. </p>\r\n<p>b. </p>"},
              {"a.\r\n   \r\nb.\r\n", "a.", "<p>a. </p>\r\n<p>b. </p>"},
              // A divided word is joined; a hyphen that ends a paragraph stays.
              {"пере-\r\nнос и дефис-\r\n\r\nдальше.\r\n", "пере-",
               "<p>перенос и дефис- </p>\r\n<p>дальше. </p>"},
              // The end of the text is as without the option.
              {"a.\r\n\r\nb\r\nc\r\n\r\n", "a.", "<p>a. </p>\r\n<p>b c </p>\r\n<p></p>\r\n</p>"},
              {"a.\r\n\r\nX", "a.", "<p>a. </p>\r\n<p>X</p>\r\n</p>"},
              {std::string(81, 'x') + "\r\n\r\nb.\r\n", "",
               "<p>" + std::string(81, 'x') + " </p>\r\n<p>b. </p>"},
          });
}

TEST(BlankLineParagraphs, HeadingsAreParagraphsOfOneLine) {
    Check(With(true, false, false),
          {
              {"\r\nГлава 1\r\n\r\nТекст главы\r\nидёт дальше.\r\n\r\nВторой абзац.\r\n", "Глава 1",
               "<h2>Глава 1</h2>\r\n<p>Текст главы идёт дальше. </p>\r\n<p>Второй абзац. </p>"},
              // The first line of the text is one too, with no blank line before it.
              {"Заголовок\r\n\r\nТекст.\r\n", "Заголовок", "<h2>Заголовок</h2>\r\n<p>Текст. </p>"},
              // Lines of blanks count as the empty lines around a heading; a run of headings.
              {"x.\r\n \r\nHead\r\n  \r\nSub\r\n\r\ny.\r\n", "Head",
               "<p>x. </p>\r\n<h2>Head</h2>\r\n<h2>Sub</h2>\r\n<p>y. </p>"},
              // Ten blanks make a heading of a paragraph of one line only.
              {"          Head.\r\n\r\ntext.\r\n", "Head.", "<h2>Head.</h2>\r\n<p>text. </p>"},
              {"x.\r\n\r\n          not a heading\r\nas it goes on\r\n", "x.",
               "<p>x. </p>\r\n<p>not a heading as it goes on </p>"},
              {"y.\r\n\r\nx\r\n          nor this\r\n\r\n", "y.",
               "<p>y. </p>\r\n<p>x nor this </p>\r\n<p></p>\r\n</p>"},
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
              // A tag is one only when its ">" is on its line: the rest is text.
              {"<b\r\nclass=\"x\">\"жирный\"</b>\r\n", "", "<p><b class=»x»>»жирный»</b> </p>"},
              {"a < b \"c\" - d\r\n", "", "<p>a < b «c» — d </p>"},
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

// The lines (UTF-8 here) as one styler writes them one after another, parted by "|".
std::string StyledLines(std::initializer_list<std::string_view> lines, bool escape = false) {
    TextStyler styler(true, escape);
    std::string out;
    struct {
        std::string& out;
        void put(std::string_view v) { out.append(v); }
        void put(char c) { out.push_back(c); }
    } w{out};
    for (const std::string_view line : lines) {
        if (!out.empty()) out += '|';
        styler.put(w, W(line));
    }
    return out;
}

TEST(Typography, OnlyARealTagIsPassedOver) {
    const struct {
        std::initializer_list<std::string_view> lines;
        std::string expected;
    } rows[] = {
        // A "<" that starts no tag is text, and typography goes on after it, on its line and
        // on the lines after it.
        {{"a < b \"c\" - d"}, "a < b «c» — d"},
        {{"a < b", "\"c\" - d..."}, "a < b|«c» — d…"},
        {{"x <- \"y\" <1> \"z\""}, "x <- «y» <1> «z»"},
        // One with no ">" on its line is none either.
        {{"<b \"c\"", "\"d\" - e"}, "<b «c»|«d» — e"},
        // A tag: a letter, "/" or "!" after the "<" and a ">" on the line.
        {{"<b title=\"a - b...\">\"x\"</b> - y"}, "<b title=\"a - b...\">«x»</b> — y"},
        {{"<!-- \"x\" - y --> \"z\""}, "<!-- \"x\" - y --> «z»"},
        // The tags right before a quote are passed over: what stands before them counts.
        {{"<b><i>\"x\"</i></b>", "a<b>\"x\"", "</p>\"x\""}, "<b><i>«x»</i></b>|a<b>»x»|</p>«x»"},
        {{"a < b>\"x\""}, "a < b>»x»"},
    };
    for (const auto& r : rows) EXPECT_EQ(StyledLines(r.lines), W(r.expected)) << *r.lines.begin();
    // Escaped, every "<" is text.
    EXPECT_EQ(StyledLines({"<b> \"x\" < y", "\"z\""}, true), W("&lt;b&gt; «x» &lt; y|«z»"));
}

TEST(Typography, LeavesAddressesAsWritten) {
    const struct {
        std::string_view line;
        std::string expected;
        std::string escaped;  // with escaping too, when it differs
    } rows[] = {
        {"http://d.ru/...", "http://d.ru/...", ""},
        {"см. http://d.ru/x... и т. д...", "см. http://d.ru/x... и т. д…", ""},
        {"(www.a.ru/...) me@a.ru... - да", "(www.a.ru/...) me@a.ru... — да", ""},
        // Quotes and dashes inside an address, and "&" escaped there too.
        {"http://a.ru/?a=\"b\"&c=--d \"x\"", "http://a.ru/?a=\"b\"&c=--d «x»",
         "http://a.ru/?a=\"b\"&amp;c=--d «x»"},
        {"ftp://a - b - c", "ftp://a - b — c", ""},
        // What stands around an address is typography's.
        {"\"http://a.ru/b\" - \"www.c.ru\"", "«http://a.ru/b» — «www.c.ru»", ""},
        {"x... http://a.ru", "x… http://a.ru", ""},
        // Inside a tag, an address keeps nothing after the tag.
        {"<a href=\"http://x.ru/\">\"цитата\"...</a>", "<a href=\"http://x.ru/\">«цитата»…</a>",
         "&lt;a href=»http://x.ru/»&gt;»цитата»…&lt;/a&gt;"},
        // Escaped, ">" ends an address as the "&gt;" it becomes.
        {"<http://a.ru/>\"x\"", "<http://a.ru/>«x»", "&lt;http://a.ru/&gt;»x»"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(StyledLines({r.line}), W(r.expected)) << r.line;
        EXPECT_EQ(StyledLines({r.line}, true), W(r.escaped.empty() ? r.expected : r.escaped))
            << r.line;
    }
    // A long line of dots and "w." is looked through once.
    std::string dots;
    for (int i = 0; i < 200000; ++i) dots += "w...";
    std::string ellipses;
    for (int i = 0; i < 200000; ++i) ellipses += "w\x85";
    EXPECT_TRUE(StyledLines({dots}) == ellipses);
    const std::string www = "www.a" + std::string(400000, '.');
    EXPECT_TRUE(StyledLines({www}) == www);
}

// Whole pages with tags, stray "<" and addresses, made at once and streamed in small pieces,
// with the links or without.
TEST(Typography, PagesAgreeWhenStreamed) {
    const std::string text =
        W("\"Глава\" - первая\r\n\r\n  a < b, и \"c\" - d... http://d.ru/... и\r\n"
          "<b>\"жирный\"</b> www.a.ru/\"x\"... me@a.ru...\r\n"
          "  <a href=\"http://x.ru/\">\"ссылка\"...</a> - ftp://a - b\r\n");
    const PageTemplate t = BuildPageTemplate();
    for (const bool escape : {false, true})
        for (const bool links : {false, true}) {
            ConversionSettings s = With(false, true, escape);
            s.check2 = links;
            std::string page;
            if (links)
                page = TextFileToPage(text, s, t).value_or("");
            else
                ASSERT_TRUE(TextToHtmlPage(text, s, t, page));
            EXPECT_NE(page.find(links ? W("«c» — d… <a href=\"http://d.ru/\">http://d.ru/</a>... и")
                                      : W("«c» — d… http://d.ru/... и")),
                      std::string::npos)
                << page;
            for (const size_t buffer : {size_t{16}, size_t{100}, kPageStreamBuffer}) {
                std::string streamed;
                AppendingSink sink(streamed);
                ASSERT_TRUE(StreamTextFilePage(text, s, t, sink, buffer));
                EXPECT_EQ(streamed, page) << escape << links << buffer;
            }
        }
}

TEST(Escaping, MarkupCharactersBecomeReferences) {
    Check(With(false, false, true),
          {
              {"a < b && c > d\r\n", "", "<p>a &lt; b &amp;&amp; c &gt; d </p>"},
              // An "&" that starts a reference HTML5 knows stays; "x1" is no name of it.
              {"&amp; &#8776; &#x2248; &nbsp; &Ouml; &x1;\r\n", "",
               "<p>&amp; &#8776; &#x2248; &nbsp; &Ouml; &amp;x1; </p>"},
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
