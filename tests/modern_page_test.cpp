// SPDX-License-Identifier: GPL-2.0-or-later
// The modern page: its head, its stylesheet from each setting, its charset line, and that it
// is the same page streamed, on threads, and made whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <string>

#include "commands/menus.h"
#include "commands/program_state.h"
#include "convert/page_charset.h"
#include "convert/page_template.h"
#include "convert/text_to_html.h"
#include "core/text_buffer.h"
#include "tests/support/fake_ui.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;
ConversionSettings Modern() {
    ConversionSettings s = DefaultSettings();
    s.pageKind = PageKind::Html5;
    return s;
}

std::string PageOf(std::string_view text, const ConversionSettings& s) {
    std::string page;
    EXPECT_TRUE(TextToHtmlPage(text, s, BuildPageTemplate(), page));
    return page;
}

bool Holds(std::string_view page, std::string_view part) {
    return page.find(part) != std::string_view::npos;
}

const std::string kStory =
    W("Глава 1\r\n\r\nПервый абзац. Он длинный.\r\n\r\nВторой абзац, тоже.\r\n\r\n"
      "Глава 2\r\n\r\nТретий абзац.\r\n");

TEST(ModernPage, HeadHasOneCharsetLineTheViewportAndNoEmptyStylesheetLink) {
    const std::string page = PageOf(kStory, Modern());
    EXPECT_TRUE(page.starts_with(
        "<!DOCTYPE html>\r\n<html lang=\"ru\">\r\n<head>\r\n<meta charset=\"windows-1251\">\r\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n<title>" +
        W("Глава 1") +
        "</title>\r\n<meta name=\"description\" content=\"\">\r\n"
        "<meta name=\"keywords\" content=\"\">\r\n<meta name=\"author\" content=\"\">\r\n"
        "<style>\r\np {"));
    EXPECT_FALSE(Holds(page, "<LINK"));
    EXPECT_FALSE(Holds(page, "Content-Type"));
    EXPECT_FALSE(Holds(page, "bgcolor"));
    EXPECT_TRUE(Holds(page, "</style>\r\n</head>\r\n<body>\r\n<h2>"));
    EXPECT_TRUE(page.ends_with("</body>\r\n</html>"));
    // The program still takes it for a page, and finds its body tag.
    EXPECT_GT(BodyTagPosition(BuildPageTemplate(), page), 0);
    EXPECT_EQ(page.substr(static_cast<size_t>(BodyTagPosition(BuildPageTemplate(), page)), 7),
              "<body>\r");
}

// In both charsets the page declares the one it is written in, once.
TEST(ModernPage, CharsetLineNamesTheCharsetWritten) {
    const struct {
        PageCharset charset;
        std::string line;
    } rows[] = {
        {PageCharset::Windows1251, "<meta charset=\"windows-1251\">"},
        {PageCharset::Utf8, "<meta charset=\"utf-8\">"},
    };
    for (const auto& r : rows) {
        ConversionSettings s = Modern();
        s.charset = r.charset;
        const std::string written = DocumentInCharset(PageOf(kStory, s), r.charset);
        EXPECT_TRUE(Holds(written, "<head>\r\n" + r.line + "\r\n")) << r.line;
        EXPECT_EQ(written.find("charset"), written.rfind("charset")) << r.line;
        EXPECT_EQ(r.charset == PageCharset::Utf8, Holds(written, "Глава 1")) << r.line;
    }
    // A page written in UTF-8 is read again as the document it was, declaring windows-1251.
    ConversionSettings s = Modern();
    s.toc = true;
    const std::string page = PageOf(kStory + W("Глава 3\r\n\r\nКонец.\r\n"), s);
    const std::string utf8 = DocumentInCharset(page, PageCharset::Utf8);
    EXPECT_EQ(DeclaredCharset(utf8), "utf-8");
    EXPECT_TRUE(IsUtf8Page(utf8));
    EXPECT_EQ(Windows1251PageOf(utf8), page);
}

// Each row: a setting changed from the defaults and the line of the stylesheet it gives.
TEST(ModernPage, EachSettingGivesItsLine) {
    const struct {
        std::function<void(ConversionSettings&)> set;
        std::string line;  // with the line break or "}" after it
    } rows[] = {
        {[](ConversionSettings&) {}, "p {font-size:10pt;\r\n"},
        {[](ConversionSettings& s) { s.fontsize = "14"; }, "p {font-size:14pt;\r\n"},
        {[](ConversionSettings& s) { s.fontstyle = "italic"; }, "   font-style:italic;\r\n"},
        {[](ConversionSettings& s) { s.fontstyle = "bold"; }, "   font-weight:bold;\r\n"},
        {[](ConversionSettings& s) { s.fontcolor = "#ff0000"; }, "   color:#ff0000;\r\n"},
        {[](ConversionSettings& s) { s.fontname = "'Times New Roman'"; },
         "   font-family:'Times New Roman';\r\n"},
        {[](ConversionSettings& s) { s.textalign = "justify"; }, "   text-align:justify;\r\n"},
        {[](ConversionSettings& s) { s.lineheight = "18"; }, "   line-height:1.8;\r\n"},
        {[](ConversionSettings& s) { s.margintop = "7"; }, "   margin-top:7pt;\r\n"},
        {[](ConversionSettings& s) { s.marginbottom = "8"; }, "   margin-bottom:8pt;\r\n"},
        {[](ConversionSettings& s) { s.marginleft = "0"; }, "   margin-left:0pt;\r\n"},
        {[](ConversionSettings& s) { s.textindent = "20"; }, "   text-indent:20pt}\r\n"},
        {[](ConversionSettings&) {}, "h1,h2,h3 {font-size:16pt;\r\n   color:#000;\r\n"},
        {[](ConversionSettings& s) { s.hfontsize = "20"; }, "h1,h2,h3 {font-size:20pt;\r\n"},
        {[](ConversionSettings& s) { s.hfontstyle = "italic"; }, "   font-style:italic;\r\n"},
        {[](ConversionSettings& s) { s.hfontstyle = "underline"; },
         "   text-decoration:underline;\r\n"},
        {[](ConversionSettings& s) { s.hcolor = "#000080"; }, "   color:#000080;\r\n"},
        {[](ConversionSettings& s) { s.hfontname = "Courier"; }, "   font-family:Courier;\r\n"},
        {[](ConversionSettings& s) { s.htextalign = "left"; }, "   text-align:left}\r\n"},
        {[](ConversionSettings&) {},
         "body {max-width:40em;\r\n   margin:0 auto;\r\n   padding:0 1em;\r\n"
         "   background-color:#e0e0e0}\r\n</style>"},
        {[](ConversionSettings& s) { s.bgcolor = "#ffffff"; }, "   background-color:#ffffff"},
        {[](ConversionSettings& s) { s.bgimage = "/pics/%20bg.gif"; },
         "   background-color:#e0e0e0;\r\n   background-image:url(/pics/%20bg.gif)}\r\n"},
        // an empty value leaves no declaration behind
        {[](ConversionSettings& s) { s.fontcolor = ""; },
         "   font-style:normal;\r\n   font-family"},
        {[](ConversionSettings& s) { s.bgcolor = ""; }, "   padding:0 1em}\r\n</style>"},
    };
    for (const auto& r : rows) {
        ConversionSettings s = Modern();
        r.set(s);
        EXPECT_TRUE(Holds(PageOf(kStory, s), r.line)) << r.line;
    }
    // The preformatted page: the author's lines wrap on a narrow screen.
    ConversionSettings s = Modern();
    s.pre = true;
    const std::string page = PageOf(kStory, s);
    EXPECT_TRUE(Holds(page, "<style>\r\npre {font-size:10pt;\r\n"));
    EXPECT_TRUE(Holds(page, "   text-indent:15pt;\r\n   white-space:pre-wrap}\r\nbody {"));
    EXPECT_FALSE(Holds(page, "h1,h2,h3"));
    EXPECT_TRUE(Holds(page, "<body>\r\n<pre>"));
}

TEST(ModernPage, ColoursAsBrowsersReadTheCodes) {
    const struct {
        std::string code, css;
    } rows[] = {
        {"#0", "#000"},       {"#ff", "#00f"},          {"#fff", "#fff"},
        {"#80ff", "#0080ff"}, {"#e0e0e0", "#e0e0e0"},   {"#a0a0a", "#0a0a0a"},
        {"#1122", "#012"},    {"red", "red"},           {"#", "#"},
        {"#xyz", "#xyz"},     {"#1234567", "#1234567"}, {"", ""},
    };
    for (const auto& r : rows) EXPECT_EQ(ModernColor(r.code), r.css) << r.code;
}

TEST(ModernPage, LineHeightIsARatioThatNeverOverlaps) {
    const struct {
        std::string lineheight, fontsize, css;
    } rows[] = {
        {"12", "10", "1.2"}, {"21", "14", "1.5"},    {"20", "12", "1.67"},
        {"30", "10", "3"},   {"12", "18", "1.2"},  // a larger font: never below 1.2
        {"10", "10", "1.2"}, {"12.5", "10", "1.25"}, {"12", "", "12pt"},
        {"12", "0", "12pt"}, {"a", "10", "apt"},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ModernLineHeight(r.lineheight, r.fontsize), r.css)
            << r.lineheight << "/" << r.fontsize;
}

// The classic page closes the body with "</p>" whatever came last; the modern one only a
// paragraph left open.
TEST(ModernPage, NoStrayClosingTag) {
    const struct {
        std::string text, end;
    } rows[] = {
        {"Абзац текста.\r\n\r\nЕщё абзац.\r\n\r\nКонец\r\n", "<h2>Конец</h2>\r\n</body>"},
        {"Глава\r\n\r\nАбзац первый.\r\n\r\nАбзац текста, последний.\r\n",
         "<p>Абзац текста, последний. </p></body>"},
        {"Абзац текста.\r\n\r\nЕщё абзац.\r\n\r\n* * *\r\n", "* * *</p>\r\n</body>"},
    };
    for (const auto& r : rows) {
        EXPECT_TRUE(PageOf(W(r.text), Modern()).ends_with(W(r.end) + "\r\n</html>")) << r.text;
        EXPECT_TRUE(PageOf(W(r.text), DefaultSettings()).ends_with("</p></body>\r\n</html>"));
    }
    EXPECT_FALSE(BodyEndsInParagraph("</h2>\r\n"));
    EXPECT_FALSE(BodyEndsInParagraph(""));
    EXPECT_TRUE(BodyEndsInParagraph("<p>text "));
}

// Streamed, on threads, from UTF-8: the page made whole, with links, typography, a table of
// contents and in both layouts.
TEST(ModernPage, StreamedPageIsThePageMadeWhole) {
    std::string text;
    for (int chapter = 1; chapter <= 40; ++chapter) {
        text += "Глава " + std::to_string(chapter) + "\r\n\r\n";
        for (int k = 0; k < 30; ++k)
            text += "Он сказал: \"Смотри на www.example.org - там всё.\" И ушёл.\r\n\r\n";
    }
    text += "Эпилог\r\n";
    for (const bool toc : {false, true}) {
        for (const bool links : {false, true}) {
            ConversionSettings s = Modern();
            s.toc = toc;
            s.check2 = links;
            s.typography = true;
            const PageTemplate t = BuildPageTemplate();
            const std::string whole = TextFileToPage(W(text), s, t).value_or("");
            for (const unsigned threads : {1u, 4u}) {
                std::string streamed;
                AppendingSink sink(streamed);
                StreamTextFilePage(text, s, t, sink, 4096, {threads, 8192}, TextCoding::TextFile);
                EXPECT_EQ(streamed, whole) << toc << links << threads;
            }
            EXPECT_TRUE(whole.ends_with(W("<h2>Эпилог</h2>\r\n</body>\r\n</html>")) ||
                        whole.ends_with(W("Эпилог</h2>\r\n</body>\r\n</html>")));
        }
    }
}

// The rule of the stylesheet that begins with selector, as a set of its declarations.
std::vector<std::string> declarationsOf(std::string_view page, std::string_view selector) {
    const size_t at = page.find(std::string(selector) + " {");
    if (at == std::string_view::npos) return {};
    const size_t end = page.find('}', at);
    std::string_view list = page.substr(at + selector.size() + 2, end - at - selector.size() - 2);
    std::vector<std::string> out;
    while (!list.empty()) {
        const size_t semicolon = std::min(list.find(';'), list.size());
        std::string_view d = list.substr(0, semicolon);
        while (!d.empty() && (d.front() == ' ' || d.front() == '\r' || d.front() == '\n'))
            d.remove_prefix(1);
        if (!d.empty()) out.emplace_back(d);
        list.remove_prefix(std::min(semicolon + 1, list.size()));
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> changed(std::vector<std::string> before, std::vector<std::string> after) {
    std::vector<std::string> out;
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(),
                        std::back_inserter(out));
    return out;
}

// What a command did to a page: the body after its tag, what it changed in the "p {" rule,
// what it said.
struct Done {
    std::string body;
    std::vector<std::string> rule;
    std::vector<std::string> notices;
    bool changed = false;
    bool operator==(const Done&) const = default;
};

// The selection a command works on: a word of a heading for the heading commands, a stretch
// of two paragraphs for those that join them, a word of a paragraph for the others.
Done runOn(const ConversionSettings& s, const MenuEntry& entry, const std::string& path) {
    const std::string page = PageOf(kStory, s);
    TextBuffer editor(page);
    test::FakeUi ui;
    ProgramState state(editor, ui, Locations{});
    state.settings = s;
    state.BodyStart = FindBody(editor);
    ui.values = {"14", "14", "14"};
    ui.colors = {"#123456"};
    ui.files = {{true, "/pics/p.png"}};
    const bool heading = path.starts_with("Заголовки") && !path.ends_with("заголовок");
    const bool join = path.ends_with("Объединить абзацы") || path.ends_with("Авторский формат");
    const size_t word = page.find(W(heading ? "а 2</h2>" : join ? "Он длинный" : "абзац, тоже"));
    editor.setSelectionStart(static_cast<Pos>(word));
    editor.setSelectionLength(join ? 40 : 1);
    entry.command(state);
    const std::string after = editor.text();
    const Pos body = BodyTagPosition(BuildPageTemplate(), after);
    Done d;
    d.body = after.substr(after.find('>', static_cast<size_t>(std::max<Pos>(body, 0))));
    d.rule = changed(declarationsOf(page, "p"), declarationsOf(after, "p"));
    d.notices = ui.notices;
    d.changed = after != page;
    return d;
}

void forEachCommand(const std::vector<MenuEntry>& entries, const std::string& path,
                    const std::function<void(const MenuEntry&, const std::string&)>& run) {
    for (const MenuEntry& e : entries) {
        if (e.isSubmenu()) forEachCommand(e.children, path + e.caption + " > ", run);
        if (e.kind == MenuEntry::Kind::Action && e.command) run(e, path + e.caption);
    }
}

// Every markup command of the context menu and of "Вставка" does on the modern page what it
// does on the classic one: the same body, the same declarations in the "p {" rule, the same
// messages. Only the background (the stylesheet's body rule, not the body tag's attribute)
// and the table of contents' element (<nav>, not <div>) differ, by design.
TEST(ModernPage, EveryMarkupCommandWorksAsOnTheClassicPage) {
    const std::vector<MenuEntry> context = ContextMenuTable();
    const std::vector<MenuEntry> main = MainMenuTable();
    const MenuEntry* insert = FindMenuEntry(main, {"Вставка"});
    ASSERT_NE(insert, nullptr);
    int commands = 0;
    const auto compare = [&](const MenuEntry& e, const std::string& path) {
        if (path.starts_with("Вставка > Фон") || path == "Вставка > Рисунок фона" ||
            path == "Вставка > Оглавление" || path == "Отмена (Undo)")
            return;
        ++commands;
        const Done classic = runOn(DefaultSettings(), e, path);
        const Done modern = runOn(Modern(), e, path);
        EXPECT_EQ(modern, classic) << path;
        // Each command does something, but those that set what the page already holds.
        const bool asItIs = path == "Весь текст > Размер шрифта > 10pt" ||
                            path == "Весь текст > Выравнивание > По левому краю" ||
                            path.ends_with("в заголовок > H2");
        EXPECT_NE(modern.changed || !modern.notices.empty(), asItIs) << path;
    };
    forEachCommand(context, "", compare);
    forEachCommand(insert->children, "Вставка > ", compare);
    EXPECT_GT(commands, 100);
}

// The preview's base: after the head's opening tag and its line break, in either kind of page;
// a page without a head, or with a base of its own, stays as it is.
TEST(ModernPage, PreviewBaseStandsFirstInTheHead) {
    const std::string base = "<base href=\"file:///s/\">\r\n";
    const struct {
        std::string page, withBase;
    } rows[] = {
        {"<HTML>\r\n<HEAD>\r\n<TITLE>", "<HTML>\r\n<HEAD>\r\n" + base + "<TITLE>"},
        {"<html><head><title>", "<html><head>" + base + "<title>"},
        {"<header><Head lang=ru>\r\nx", "<header><Head lang=ru>\r\n" + base + "x"},
        {"<html><body>x</body>", "<html><body>x</body>"},
        {"<head><base href=\"http://a.org/\"></head>",
         "<head><base href=\"http://a.org/\"></head>"},
        {"<head></head><base>", "<head>" + base + "</head><base>"},
    };
    for (const auto& r : rows) EXPECT_EQ(PageWithBase(r.page, "file:///s/"), r.withBase) << r.page;
}

}  // namespace
}  // namespace vantorel
