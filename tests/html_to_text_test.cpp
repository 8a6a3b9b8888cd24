#include "convert/html_to_text.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/program_state.h"
#include "tests/support/fake_ui.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using namespace std::string_literals;
using test::W;

// The default-settings page made from the text "", "Title", "", "Body text." (CR LF lines).
const std::string kExamplePage =
    "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
    "<HTML>\r\n"
    "<HEAD>\r\n"
    "<TITLE>Title</TITLE>\r\n"
    "<META http-equiv=Content-Type content=\"text/html; charset=windows-1251\">\r\n"
    "<META NAME=\"Description\" CONTENT=\"\">\r\n"
    "<META NAME=\"keywords\" content=\"\">\r\n"
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; Charset=Windows-1251\">\r\n"
    "<META NAME=\"author\" content=\"\">\r\n"
    "<LINK REL=\"Stylesheet\" HREF=\"\" TYPE=\"text/css\">\r\n"
    "<STYLE TYPE=\"text/css\">\r\n"
    "p {font-size:10pt;\r\n"
    "   font-style:normal;\r\n"
    "   color:#0;\r\n"
    "   font-family:Arial;\r\n"
    "   text-align:left;\r\n"
    "   line-height:12pt;\r\n"
    "   margin-top:5pt;\r\n"
    "   margin-bottom:5pt;\r\n"
    "   margin-left:12pt;\r\n"
    "   text-indent:15pt}\r\n"
    "h1,h2,h3 {font-size:16pt;\r\n"
    "   color:#0;\r\n"
    "   font-family:Arial;\r\n"
    "   text-align:center}\r\n"
    "</STYLE>\r\n"
    "</HEAD>\r\n"
    "<body bgcolor=\"#e0e0e0\">\r\n"
    "<h2>Title</h2>\r\n"
    "<p>Body text. </p></body>\r\n"
    "</html>";

struct Row {
    const char* what;
    std::string page;
    std::string text;
};

TEST(HtmlToText, KeepsWhatStandsBetweenTheTagsOfTheBody) {
    const Row rows[] = {
        {"the converted example page", kExamplePage, "\r\nTitle\r\nBody text. \r\n"},
        {"entities stay, a line-break tag joins the pieces",
         "x<html><body>a&amp;b&nbsp;&#8776;<br>c</body>", "a&amp;b&nbsp;&#8776;c"},
        {"Windows-1251 text passes unchanged", W("<html><body><p>Привет, мир!</p>"),
         W("Привет, мир!")},
        {"the head is left out", "<HTML><HEAD><TITLE>T</TITLE></HEAD><body>b", "b"},
        {"upper-case body tag", " <html><BODY bgcolor=\"#fff\">t</BODY>", "t"},
        {"mixed-case body tag", "<html>head<BoDy>t", "t"},
        {"the first body tag counts", "<html><body>a<body>b", "ab"},
        {"a \"<\" in the text swallows up to the next \">\"", "<html><body>a < b</p> c", "a  c"},
        {"nested \"<\" ends at the first \">\"", "<html><body>a<<b>c>d", "ac>d"},
        {"\">\" without \"<\" is text", "<html><body>a > b", "a > b"},
        {"text after the last tag stays", "<html><body>a</body>\r\n</html>\r\ntail",
         "a\r\n\r\ntail"},
        {"text after a page without </html> stays", "<html><body>a</p>tail", "atail"},
        {"a \"<\" without a later \">\" and all after it stay", "<html><body>x a < b\r\nc",
         "x a < b\r\nc"},
        {"a lone \"<\" at the end stays", "<html><body>a<", "a<"},
        {"the lone \"<\" after closed tags stays", "<html><body><b>a</b> <i x", "a <i x"},
        {"no body tag: the whole document is stripped", " <html><head>T</head>text<p>x", " Ttextx"},
        {"a body tag at the first character is not seen", "<body>a<html>b", "ab"},
        {"a page that is all tags gives nothing", "<html><body></body></html>", ""},
        {"empty document", "", ""},
        {"a lone \"<\"", "<", "<"},
        {"a lone \">\"", ">", ">"},
        {"NUL bytes are ordinary characters", "<html><body>a\0b<i>\0</i>\0"s, "a\0b\0\0"s},
        {"NUL inside a tag is removed with it", "<html><body>a<b\0c>d"s, "ad"},
        {"\"<body\" cut short at the end is no body tag", "x<html>y<bod", "xy<bod"},
    };
    for (const Row& r : rows) EXPECT_EQ(HtmlToText(r.page), r.text) << r.what;
}

TEST(HtmlToText, TextNeverOutgrowsItsPage) {
    // Every kept byte comes from the page, in order: the output is a subsequence.
    const std::string pages[] = {kExamplePage, "a<b<c>d>e<", "<<<>>>", "<html><body><"};
    for (const std::string& page : pages) {
        const std::string text = HtmlToText(page);
        size_t at = 0;
        for (char c : text) {
            at = page.find(c, at);
            ASSERT_NE(at, std::string::npos) << page;
            ++at;
        }
    }
}

struct Fixture {
    test::TempDir dir;
    TextBuffer editor;
    test::FakeUi ui;
    ProgramState state{editor, ui, Locations::ForProgramDir(dir.path())};

    explicit Fixture(std::string text) {
        editor.setText(text);
        state.DocumentText = "working text";
        state.BodyStart = 7;
        state.UndoBuffer.setText("older snapshot");
        test::WriteBytes(state.locations.previewFile, "preview");
    }
};

TEST(HtmlToTextCommand, ConvertsAPageAfterTakingTheSnapshot) {
    Fixture f(kExamplePage);
    HtmlToTextCommand(f.state);
    EXPECT_EQ(f.editor.text(), "\r\nTitle\r\nBody text. \r\n");
    EXPECT_EQ(f.state.UndoBuffer.text(), kExamplePage);  // Undo brings the page back
    EXPECT_TRUE(f.ui.notices.empty());
    EXPECT_TRUE(f.ui.statuses.empty());
    // The working text and the recorded body position are not the command's business.
    EXPECT_EQ(f.state.DocumentText, "working text");
    EXPECT_EQ(f.state.BodyStart, 7);
    EXPECT_FALSE(std::filesystem::exists(f.state.locations.previewFile));
}

TEST(HtmlToTextCommand, RefusesWhatIsNotHtml) {
    const std::string texts[] = {
        "",       "plain text <b>bold</b>", "<html> only at the first character<body>x",
        "<head>", W("Просто текст"),
    };
    for (const std::string& text : texts) {
        Fixture f(text);
        HtmlToTextCommand(f.state);
        EXPECT_EQ(f.editor.text(), text);
        ASSERT_EQ(f.ui.notices.size(), 1u) << text;
        EXPECT_EQ(f.ui.notices[0], std::string(kNotHtmlMessage));
        EXPECT_EQ(f.state.UndoBuffer.text(), "older snapshot");  // no snapshot taken
        // Asking whether the text is HTML removes the preview even when refusing.
        EXPECT_FALSE(std::filesystem::exists(f.state.locations.previewFile));
    }
}

TEST(HtmlToTextCommand, ConvertHtmlToTextReplacesTheWholeText) {
    Fixture f("x<HTML><Body>\r\n<p>a&lt;b</p>\r\nend");
    f.editor.setSelectionStart(3);
    f.editor.setSelectionLength(4);
    ConvertHtmlToText(f.state);
    EXPECT_EQ(f.editor.text(), "\r\na&lt;b\r\nend");
    EXPECT_EQ(f.state.UndoBuffer.text(), "older snapshot");  // the snapshot is the flow's
}

TEST(IsHtmlText, SeesTheTagsAfterTheFirstCharacter) {
    const std::pair<std::string, bool> rows[] = {
        {"", false},       {"<html>", false},  {" <html>", true}, {"x</HEAD>", true},
        {"x<Head>", true}, {"x<body>", false}, {"x<head", false},
    };
    for (const auto& [text, html] : rows) EXPECT_EQ(IsHtmlText(text), html) << text;
}

}  // namespace
}  // namespace vantorel
