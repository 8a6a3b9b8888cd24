// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/page_template.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "convert/text_to_html.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

// The whole pages with the built-in settings are in tests/examples/text_to_html.txt.

TEST(PageTemplate, PreformattedBodyTagStandsOnLine24) {
    // The "pre" rule has no heading rule after it.
    ConversionSettings s = DefaultSettings();
    s.pre = true;
    const PageTemplate t = BuildPageTemplate();
    std::string page;
    ASSERT_TRUE(TextToHtmlPage("First line\r\n  second <b>\r\n", s, t, page));
    const Pos at = BodyTagPosition(t, page);
    // A missing body tag gives -1, which as a size_t would make substr return the whole page, so
    // the test has to stop here first.
    ASSERT_GE(at, 0);
    const std::string before = page.substr(0, static_cast<size_t>(at));
    EXPECT_TRUE(before.ends_with("\r\n"));
    EXPECT_EQ(std::count(before.begin(), before.end(), '\n'), 23);
}

// The match is case-sensitive: "Italic" gets no line, just like "bold" or an empty style. The
// whole rule is compared, so the order of its lines is fixed too.
TEST(PageTemplate, HeadingRuleStyleLineOnlyForTheTwoExactWords) {
    struct Row {
        std::string style;
        std::string line;  // the second line, or empty for none
    };
    const Row rows[] = {
        {"italic", "   font-style:italic;\r\n"},
        {"underline", "   text-decoration:underline;\r\n"},
        {"normal", ""},
        {"bold", ""},
        {"Italic", ""},
        {"", ""},
    };
    for (const auto& r : rows) {
        ConversionSettings s = DefaultSettings();
        s.hfontstyle = r.style;
        EXPECT_EQ(HeadingRule(s), "h1,h2,h3 {font-size:16pt;\r\n" + r.line +
                                      "   color:#0;\r\n   font-family:Arial;\r\n"
                                      "   text-align:center}\r\n")
            << r.style;
    }
}

TEST(PageTemplate, ValuesGoInUnescapedAndEmptyValuesLeaveEmptyPlaces) {
    ConversionSettings s = DefaultSettings();
    // "bold" is written out here, although the heading rule drops it: the paragraph rule copies
    // its style without checking the word.
    s.fontstyle = "bold";
    s.fontcolor = "";
    // The single quotes are part of the setting; the rule adds none around a name with spaces.
    s.fontname = "'Times New Roman'";
    const std::string rule = ParagraphRule(s, "p");
    EXPECT_NE(rule.find("   font-style:bold;\r\n"), std::string::npos);
    EXPECT_NE(rule.find("   color:;\r\n"), std::string::npos);
    EXPECT_NE(rule.find("   font-family:'Times New Roman';\r\n"), std::string::npos);

    const PageTemplate t = BuildPageTemplate();
    s.bgcolor = "";
    // The line also closes the style block and the head, so a rule added after it would land
    // outside the style sheet.
    EXPECT_EQ(BodyTagLine(t, s), "</STYLE>\r\n</HEAD>\r\n<body bgcolor=\"\">\r\n");

    // An empty image is the exception to the empty places above: the entire rule is left out, not
    // written with an empty url().
    EXPECT_EQ(BackgroundRule(s), "");
    s.bgimage = "D:\\pics\\bg.gif";
    EXPECT_EQ(BackgroundRule(s), "body {background-image:url(D:\\pics\\bg.gif)}\r\n");
}

TEST(PageTemplate, BackgroundRuleStandsBeforeTheStyleEndInBothModes) {
    ConversionSettings s = DefaultSettings();
    s.bgimage = "/pics/bg.gif";
    for (const bool pre : {false, true}) {
        s.pre = pre;
        std::string page;
        ASSERT_TRUE(TextToHtmlPage("a\r\n", s, BuildPageTemplate(), page));
        // The mode decides which rule comes last, and so which declaration the background rule
        // must follow.
        const std::string before = pre ? "   text-indent:15pt}\r\n" : "   text-align:center}\r\n";
        EXPECT_NE(page.find(before + "body {background-image:url(/pics/bg.gif)}\r\n</STYLE>"),
                  std::string::npos)
            << pre;
    }
}

TEST(PageTemplate, TitleAndBodyAreNotEscaped) {
    ConversionSettings s = DefaultSettings();
    s.pre = true;
    const PageTemplate t = BuildPageTemplate();
    const std::string page = PreformattedPage(t, s, "<&\">", "x<&\"\r\n");
    EXPECT_NE(page.find("<TITLE><&\"></TITLE>"), std::string::npos);
    // The break before "</pre>" comes from the body text passed in; the page adds none of its own
    // there.
    EXPECT_NE(page.find("<pre>x<&\"\r\n</pre>\r\n</body>\r\n</html>"), std::string::npos);
}

TEST(PageTemplate, EveryPageStartsAlikeAndEndsWithoutALineBreak) {
    const PageTemplate t = BuildPageTemplate();
    const std::string start = t.PageHeadStart;
    // The texts cover a single line, a title line between blank lines, and a last line without a
    // break.
    for (const char* text : {"a\r\n", "\r\nT\r\n\r\nx\r\n", "x\r\ny"}) {
        for (const bool pre : {false, true}) {
            ConversionSettings s = DefaultSettings();
            s.pre = pre;
            std::string page;
            ASSERT_TRUE(TextToHtmlPage(text, s, t, page));
            EXPECT_EQ(page.substr(0, start.size()), start);
            // The tail is 9 characters: 2 for the break and 7 for "</html>".
            EXPECT_EQ(page.substr(page.size() - 9), "\r\n</html>");
        }
    }
}

TEST(PageTemplate, BodyTagPositionIsTheBodyTagLineEvenWithBodyInTheTitle) {
    const PageTemplate t = BuildPageTemplate();
    std::string page;
    ASSERT_TRUE(TextToHtmlPage("\r\n<body> title\r\n\r\nx\r\n", DefaultSettings(), t, page));
    const auto at = BodyTagPosition(t, page);
    // A plain search for "<body" would stop in the title, so the position must come from the
    // template's own line.
    ASSERT_LT(page.find("<body"), static_cast<size_t>(at));  // the title's comes first
    // The tag is 24 characters with the default colour, and its line break makes 26.
    EXPECT_EQ(page.substr(static_cast<size_t>(at), 26), "<body bgcolor=\"#e0e0e0\">\r\n");
    EXPECT_EQ(BodyTagPosition(t, "no page"), -1);
}

}  // namespace
}  // namespace vantorel
