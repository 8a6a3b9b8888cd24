#include "convert/page_template.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/text_to_html.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

// Lines joined with CR LF between them, none after the last.
std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += "\r\n";
        out += lines[i];
    }
    return out;
}

const std::vector<std::string> kHead = {
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">",
    "<HTML>",
    "<HEAD>",
};

const std::vector<std::string> kMeta = {
    "<META http-equiv=Content-Type content=\"text/html; charset=windows-1251\">",
    "<META NAME=\"Description\" CONTENT=\"\">",
    "<META NAME=\"keywords\" content=\"\">",
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; Charset=Windows-1251\">",
    "<META NAME=\"author\" content=\"\">",
    "<LINK REL=\"Stylesheet\" HREF=\"\" TYPE=\"text/css\">",
    "<STYLE TYPE=\"text/css\">",
};

std::vector<std::string> paragraphRuleLines(const std::string& selector) {
    return {selector + " {font-size:10pt;", "   font-style:normal;", "   color:#0;",
            "   font-family:Arial;",        "   text-align:left;",   "   line-height:12pt;",
            "   margin-top:5pt;",           "   margin-bottom:5pt;", "   margin-left:12pt;",
            "   text-indent:15pt}"};
}

std::vector<std::string> concat(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(PageTemplate, FullParagraphPageWithTheDefaults) {
    const auto expected = Lines(concat({
        kHead,
        {"<TITLE>Title</TITLE>"},
        kMeta,
        paragraphRuleLines("p"),
        {"h1,h2,h3 {font-size:16pt;", "   color:#0;", "   font-family:Arial;",
         "   text-align:center}", "</STYLE>", "</HEAD>", "<body bgcolor=\"#e0e0e0\">",
         "<h2>Title</h2>", "<p>Body text. </p></body>", "</html>"},
    }));
    std::string page;
    ASSERT_TRUE(TextToHtmlPage("\r\nTitle\r\n\r\nBody text.\r\n", DefaultSettings(),
                               BuildPageTemplate(), page));
    EXPECT_EQ(page, expected);
}

TEST(PageTemplate, PreformattedPageWithTheDefaults) {
    // The body tag stands on line 24: the "pre" rule has no heading rule after it.
    const auto lines = concat({
        kHead,
        {"<TITLE>First line</TITLE>"},
        kMeta,
        paragraphRuleLines("pre"),
        {"</STYLE>", "</HEAD>", "<body bgcolor=\"#e0e0e0\">", "<pre>First line", "  second <b>",
         "</pre>", "</body>", "</html>"},
    });
    ASSERT_EQ(lines[23], "<body bgcolor=\"#e0e0e0\">");
    ConversionSettings s = DefaultSettings();
    s.pre = true;
    std::string page;
    ASSERT_TRUE(TextToHtmlPage("First line\r\n  second <b>\r\n", s, BuildPageTemplate(), page));
    EXPECT_EQ(page, Lines(lines));
}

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
    s.fontstyle = "bold";
    s.fontcolor = "";
    s.fontname = "'Times New Roman'";
    const std::string rule = ParagraphRule(s, "p");
    EXPECT_NE(rule.find("   font-style:bold;\r\n"), std::string::npos);
    EXPECT_NE(rule.find("   color:;\r\n"), std::string::npos);
    EXPECT_NE(rule.find("   font-family:'Times New Roman';\r\n"), std::string::npos);

    const PageTemplate t = BuildPageTemplate();
    s.bgcolor = "";
    EXPECT_EQ(BodyTagLine(t, s), "</STYLE>\r\n</HEAD>\r\n<body bgcolor=\"\">\r\n");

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
    EXPECT_NE(page.find("<pre>x<&\"\r\n</pre>\r\n</body>\r\n</html>"), std::string::npos);
}

TEST(PageTemplate, EveryPageStartsAlikeAndEndsWithoutALineBreak) {
    const PageTemplate t = BuildPageTemplate();
    const std::string start = t.PageHeadStart;
    for (const char* text : {"a\r\n", "\r\nT\r\n\r\nx\r\n", "x\r\ny"}) {
        for (const bool pre : {false, true}) {
            ConversionSettings s = DefaultSettings();
            s.pre = pre;
            std::string page;
            ASSERT_TRUE(TextToHtmlPage(text, s, t, page));
            EXPECT_EQ(page.substr(0, start.size()), start);
            EXPECT_EQ(page.substr(page.size() - 9), "\r\n</html>");
        }
    }
}

TEST(PageTemplate, BodyTagPositionIsTheBodyTagLineEvenWithBodyInTheTitle) {
    const PageTemplate t = BuildPageTemplate();
    std::string page;
    ASSERT_TRUE(TextToHtmlPage("\r\n<body> title\r\n\r\nx\r\n", DefaultSettings(), t, page));
    const auto at = BodyTagPosition(t, page);
    ASSERT_LT(page.find("<body"), static_cast<size_t>(at));  // the title's comes first
    EXPECT_EQ(page.substr(static_cast<size_t>(at), 26), "<body bgcolor=\"#e0e0e0\">\r\n");
    EXPECT_EQ(BodyTagPosition(t, "no page"), -1);
}

}  // namespace
}  // namespace vantorel
