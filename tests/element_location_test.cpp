// SPDX-License-Identifier: GPL-2.0-or-later
#include "markup/element_location.h"

#include <gtest/gtest.h>

#include "commands/paragraph_commands.h"
#include "tests/support/markup_page.h"

namespace vantorel {
namespace {

using test::MarkupPage;

constexpr const char* kHead = "x<HTML><HEAD><TITLE>t</TITLE></HEAD>\r\n";

std::string page(std::string_view body) {
    return std::string(kHead) + "<body bgcolor=\"#FFFFFF\">\r\n" + std::string(body) +
           "\r\n</body></HTML>";
}

// The text a stretch covers, or "-" when there is none.
std::string covered(const MarkupPage& pg, const std::optional<Stretch>& s) {
    if (!s) return "-";
    return Cp1251ToUtf8(
        pg.editor.textView().substr(static_cast<size_t>(s->start), static_cast<size_t>(s->length)));
}

TEST(ElementLocation, FindLastTagBeforeStaysAfterTheBodyTag) {
    {  // the head's "<HTML>" and "<HEAD>" are not seen once a body tag stands before the cursor
        MarkupPage pg(page("<p>one</p>\r\n<p>tw|o</p>"));
        const Pos cursor = pg.editor.selectionStart();
        EXPECT_EQ(FindLastTagBefore(pg.editor, "<p", cursor), pg.editor.find("<p>tw", 0, 999));
        EXPECT_EQ(FindLastTagBefore(pg.editor, "<h", cursor), pg.state.BodyStart);
    }
    {  // cursor in the head: "<h" finds "<HEAD>", "<p" nothing
        MarkupPage pg(page("<p>one</p>"));
        const Pos cursor = 12;
        EXPECT_EQ(FindLastTagBefore(pg.editor, "<h", cursor), 7);
        EXPECT_EQ(FindLastTagBefore(pg.editor, "<p", cursor), -1);
        EXPECT_EQ(FindBodyBefore(pg.editor, cursor), -1);
    }
    {  // case is ignored; without a body tag a match at the very first character ends the
       // search, so a page starting with "<p" has no paragraph before the cursor
        MarkupPage pg("x<p>a</p><P>b|</P>");
        EXPECT_EQ(FindLastTagBefore(pg.editor, "<p", pg.editor.selectionStart()), 9);
        MarkupPage first("<p>a</p><P>b|</P>");
        EXPECT_EQ(FindLastTagBefore(first.editor, "<p", first.editor.selectionStart()), -1);
    }
}

TEST(ElementLocation, FindClosingTagAfterIsAPrefixSearch) {
    MarkupPage pg("<pre>a|</PRE><p>b</p>");
    EXPECT_EQ(FindClosingTagAfter(pg.editor, "p", pg.editor.selectionStart()), 6);
    EXPECT_EQ(FindClosingTagAfter(pg.editor, "h", 0), -1);
}

TEST(ElementLocation, TagShapes) {
    const struct {
        const char* text;
        bool paragraph, heading;
    } rows[] = {{"<p>", true, false},     {"<P style=\"\">", true, false},
                {"<pre>", false, false},  {"<p", false, false},
                {"<h2>", false, true},    {"<H6 style=\"\">", false, true},
                {"<hr>", false, false},   {"<h7>", false, false},
                {"<head>", false, false}, {"<h", false, false}};
    for (const auto& r : rows) {
        EXPECT_EQ(IsParagraphTagAt(r.text, 0), r.paragraph) << r.text;
        EXPECT_EQ(IsHeadingTagAt(r.text, 0), r.heading) << r.text;
    }
    EXPECT_FALSE(IsParagraphTagAt("<p>", 2));
    EXPECT_FALSE(IsHeadingTagAt("<h1>", -1));
}

// Each row: a body with the cursor mark, and the text each stretch covers. "-" is no stretch
// for the whole-element shapes and "not checked" for the bare ones.
TEST(ElementLocation, Stretches) {
    const struct {
        const char* body;
        const char* paragraph;
        const char* paragraphWhole;
        const char* heading;
        const char* headingWhole;
    } rows[] = {
        {"<p>one</p>\r\n<p>t|wo</p>", "<p>two", "<p>two</p>",
         "<body bgcolor=\"#FFFFFF\">\r\n<p>one</p>\r\n<p>two</p>\r\n</body>", "-"},
        {"<h2>Ti|tle</h2>\r\n<p>x</p>", "<body bgcolor=\"#FFFFFF\">\r\n<h2>Title</h2>\r\n<p>x", "-",
         "<h2>Title", "<h2>Title</h2>"},
        // paragraphs without closing tags run on to the first closing tag
        {"<p>a|\r\n<p>b</p>", "<p>a\r\n<p>b", "<p>a\r\n<p>b</p>", "-", "-"},
        // cursor after the closing tag: no single element holds it
        {"<p>a</p>|\r\n<p>b</p>", "<p>a</p>\r\n<p>b", "-", "-", "-"},
        {"<h1>a</h1>|\r\n<h2>b</h2>", "-", "-", "<h1>a</h1>\r\n<h2>b", "-"},
        // "<pre>" is not a paragraph, "</pre>" not its closing tag
        {"<pre>a|</pre>", "<pre>a", "-", "-", "-"},
        // the horizontal rule is not a heading; a heading closed by "</html>" is not whole
        {"<hr>a|", "-", "-", "<hr>a\r\n</body>", "-"},
        // a heading left open is not closed by the next heading's closing tag
        {"<h3>a|\r\n<h2>b</h2>", "-", "-", "<h3>a\r\n<h2>b", "-"},
        {"<H3>a|</h3>", "-", "-", "<H3>a", "<H3>a</h3>"},
    };
    for (const auto& r : rows) {
        MarkupPage pg(page(r.body));
        const Pos c = pg.editor.selectionStart();
        const std::string p = covered(pg, ParagraphStretch(pg.editor, c));
        const std::string h = covered(pg, HeadingStretch(pg.editor, c));
        // The bare stretches start at the body tag when no element tag precedes the cursor.
        if (std::string(r.paragraph) != "-") {
            EXPECT_EQ(p, r.paragraph) << r.body;
        }
        if (std::string(r.heading) != "-") {
            EXPECT_EQ(h, r.heading) << r.body;
        }
        EXPECT_EQ(covered(pg, ParagraphWithClosingStretch(pg.editor, c)), r.paragraphWhole)
            << r.body;
        EXPECT_EQ(covered(pg, HeadingWithClosingStretch(pg.editor, c)), r.headingWhole) << r.body;
    }
}

TEST(ElementLocation, StretchesNeedATagBeforeTheCursor) {
    MarkupPage pg("plain |text");
    const Pos c = pg.editor.selectionStart();
    EXPECT_FALSE(ParagraphStretch(pg.editor, c));
    EXPECT_FALSE(HeadingStretch(pg.editor, c));
    EXPECT_FALSE(JoinedParagraphsStretch(pg.editor, c, c));
    EXPECT_FALSE(StyleBlockStretch(pg.editor));
}

TEST(ElementLocation, ParagraphStretchRunsToTheEndWithoutAClosingTag) {
    MarkupPage pg("x<body>\r\n<p>a|b");
    EXPECT_EQ(covered(pg, ParagraphStretch(pg.editor, pg.editor.selectionStart())), "<p>ab");
}

TEST(ElementLocation, JoinedParagraphsEndBeforeTheClosingTagAfterTheSelection) {
    MarkupPage pg(page("<p>o[ne</p>\r\n<p>tw]o</p>\r\n<p>three</p>"));
    const Pos start = pg.editor.selectionStart();
    const Pos end = start + pg.editor.selectionLength();
    EXPECT_EQ(covered(pg, JoinedParagraphsStretch(pg.editor, start, end)), "<p>one</p>\r\n<p>two");
    EXPECT_FALSE(JoinedParagraphsStretch(pg.editor, start, 3));
}

TEST(ElementLocation, StyleBlockContent) {
    MarkupPage pg("x<head><STYLE TYPE=\"text/css\">p {a}</style></head>");
    EXPECT_EQ(covered(pg, StyleBlockStretch(pg.editor)), "p {a}");
    MarkupPage shortTag("x<STYLE>p</STYLE>");
    EXPECT_FALSE(StyleBlockStretch(shortTag.editor));
}

TEST(ElementLocation, SelectStretchSelectsAndReads) {
    MarkupPage pg("abcdef");
    EXPECT_EQ(SelectStretch(pg.editor, {2, 3}), "cde");
    EXPECT_EQ(pg.editor.selectionStart(), 2);
    EXPECT_EQ(pg.editor.selectionLength(), 3);
}

TEST(ElementLocation, Guards) {
    {  // cursor in the head: no paragraph, not in a heading
        MarkupPage pg(page("<h1>a</h1>"));
        EXPECT_FALSE(ParagraphIsEditable(pg.state, 10));
        EXPECT_FALSE(CursorInHeading(pg.editor, 10));
    }
    {  // cursor in the body before any paragraph: the body tag itself is editable
        MarkupPage pg(page("|text<p>a</p>"));
        EXPECT_TRUE(ParagraphIsEditable(pg.state, pg.editor.selectionStart()));
        EXPECT_FALSE(CursorInHeading(pg.editor, pg.editor.selectionStart()));
        // the guard reads where the body tag stands now, not the recorded BodyStart
        pg.state.BodyStart += 1;
        EXPECT_TRUE(ParagraphIsEditable(pg.state, pg.editor.selectionStart()));
        pg.state.BodyStart = -1;
        pg.editor.setSelectionStart(1);
        pg.editor.replaceSelection("<p>");  // a paragraph tag typed into the head
        EXPECT_FALSE(ParagraphIsEditable(pg.state, 6));
    }
    {  // a body tag at the very first character counts
        MarkupPage pg("<body>\r\n<p>a|</p>");
        EXPECT_EQ(FindBodyBefore(pg.editor, pg.editor.selectionStart()), 0);
        EXPECT_TRUE(ParagraphIsEditable(pg.state, pg.editor.selectionStart()));
        EXPECT_EQ(covered(pg, ParagraphWithClosingStretch(pg.editor, pg.editor.selectionStart())),
                  "<p>a</p>");
    }
    {  // no body at all and BodyStart -1: a missing paragraph is still not editable
        MarkupPage pg("plain |text");
        ASSERT_EQ(pg.state.BodyStart, -1);
        EXPECT_FALSE(ParagraphIsEditable(pg.state, pg.editor.selectionStart()));
    }
    {  // a heading first, the cursor in the paragraph after it
        MarkupPage pg(page("<h1>a</h1>\r\n<p>b|</p>"));
        EXPECT_FALSE(CursorInHeading(pg.editor, pg.editor.selectionStart()));
        MarkupPage in(page("<p>b</p>\r\n<h1>a|</h1>"));
        EXPECT_TRUE(CursorInHeading(in.editor, in.editor.selectionStart()));
    }
}

// Each row: a text with the position mark, and whether the position lies inside a tag.
TEST(ElementLocation, IsInsideTag) {
    const struct {
        const char* text;
        bool inside;
    } rows[] = {
        {"|<p>a</p>", false},
        {"<|p>a</p>", true},
        {"<p|>a</p>", true},
        {"<p>|a</p>", false},
        {"<p>a<|/p>", true},
        {"<p>a</p>|", false},
        {"<p>a</|p>", true},
        {"<!|-- x -->", true},
        {"<?|xml?>", true},
        {"<P class=|x>", true},
        {"a <| b", false},
        {"a <2|", false},
        {"<b x <3|", true},
        {"<p>a > b|", false},
        {"<b|", true},
        {"a<|", false},
        {"<span style=\"a|\">", true},
    };
    for (const auto& r : rows) {
        const std::string_view marked = r.text;
        const size_t at = marked.find('|');
        const std::string text =
            std::string(marked.substr(0, at)) + std::string(marked.substr(at + 1));
        EXPECT_EQ(IsInsideTag(text, static_cast<Pos>(at)), r.inside) << r.text;
    }
    EXPECT_FALSE(IsInsideTag("<p>", -1));
    EXPECT_TRUE(IsInsideTag("<p", 99));  // counted at the end, inside a tag never closed
}

}  // namespace
}  // namespace vantorel
