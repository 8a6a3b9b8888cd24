// SPDX-License-Identifier: GPL-2.0-or-later
// Texts written today, with the built-in settings: their paragraphs recognised, headings,
// titles and scene breaks found, and the page back to text read again as the same page.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "convert/html_to_text.h"
#include "convert/page_template.h"
#include "convert/text_to_html.h"
#include "core/files.h"
#include "tests/support/page_parts.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

using Page = test::PageParts;

// The page of a text as the window makes it from the text joined with CR LF, which must be
// the page streamed from the text as a file holds it.
Page Convert(std::string_view text, const ConversionSettings& s) {
    const PageTemplate t = BuildPageTemplate();
    const std::string page = TextFileToPage(JoinLinesCrLf(text), s, t).value_or("");
    EXPECT_FALSE(page.empty()) << text;
    std::string streamed;
    AppendingSink sink(streamed);
    EXPECT_TRUE(StreamTextFilePage(text, s, t, sink).has_value());
    EXPECT_EQ(streamed, page) << text;
    return test::SplitPage(page, t, s);
}

ConversionSettings With(ParagraphConvention paragraphs) {
    ConversionSettings s = DefaultSettings();
    s.paragraphs = paragraphs;
    return s;
}

struct Row {
    std::string text;  // UTF-8 here, converted as Windows-1251
    std::string title;
    std::string body;
};

void Check(const ConversionSettings& s, const std::vector<Row>& rows) {
    for (const Row& r : rows) {
        const Page p = Convert(W(r.text), s);
        EXPECT_EQ(p.title, W(r.title)) << r.text;
        EXPECT_EQ(p.body, W(r.body)) << r.text;
    }
}

const std::string kStory =
    "Глава первая\n\nПервый абзац, одной строкой.\n\nВторой абзац.\n\n— Реплика, — сказал "
    "он.\n\nПоследний.\n";
const std::string kStoryBody =
    "<h2>Глава первая</h2>\r\n<p>Первый абзац, одной строкой. </p>\r\n<p>Второй абзац. "
    "</p>\r\n<p>— Реплика, — сказал он. </p>\r\n<p>Последний. </p>";

TEST(TextsOfToday, AStoryOfOneLineParagraphsIsRecognised) {
    // As pasted (CR LF), and as a file holds it (LF), with the built-in settings.
    for (const std::string& breaks : {std::string("\r\n"), std::string("\n")}) {
        const std::string text = std::regex_replace(kStory, std::regex("\n"), breaks);
        const Page p = Convert(W(text), DefaultSettings());
        EXPECT_EQ(p.title, W("Глава первая"));
        if (breaks == "\r\n") {
            EXPECT_EQ(p.body, W(kStoryBody));
        }
    }
    // The old rules, when asked for, still make headings of the lines between empty lines.
    const Page old = Convert(W(std::regex_replace(kStory, std::regex("\n"), "\r\n")),
                             With(ParagraphConvention::Indent));
    EXPECT_EQ(old.title, W("Первый абзац, одной строкой."));
}

TEST(TextsOfToday, HeadingsTitlesAndSceneBreaksOfBlankLineTexts) {
    Check(With(ParagraphConvention::Blank),
          {
              // The title is the first heading, wherever it is; a multi-line block is never one.
              {"Это первый абзац текста.\r\n\r\nГлава 2\r\n\r\nТекст.\r\n", "Глава 2",
               "<p>Это первый абзац текста. </p>\r\n<h2>Глава 2</h2>\r\n<p>Текст. </p>"},
              {"Заголовок\r\nи ещё строка\r\n\r\nТекст.\r\n", "Заголовок",
               "<p>Заголовок и ещё строка </p>\r\n<p>Текст. </p>"},
              // With no heading the first line is the title when it is short, else none.
              {"Кто виноват?\r\n\r\nТекст.\r\n", "Кто виноват?",
               "<p>Кто виноват? </p>\r\n<p>Текст. </p>"},
              {std::string(81, 'a') + ".\r\n\r\nТекст.\r\n", "",
               "<p>" + std::string(81, 'a') + ". </p>\r\n<p>Текст. </p>"},
              // A scene break is a centred paragraph of its own, never a heading or the title.
              {"* * *\r\n\r\nОн ушёл.\r\n\r\n* * *\r\n\r\nОна осталась.\r\n", "",
               "<p style=\"text-align:center\">* * *</p>\r\n<p>Он ушёл. </p>\r\n<p "
               "style=\"text-align:center\">* * *</p>\r\n<p>Она осталась. </p>"},
              // A dialogue line, a question and a number alone.
              {"— Да\r\n\r\nIV\r\n\r\nЗачем?\r\n\r\n12.\r\n", "IV",
               "<p>— Да </p>\r\n<h2>IV</h2>\r\n<p>Зачем? </p>\r\n<h2>12.</h2>\r\n</p>"},
              // Ten spaces before a line of its own make a heading, with the title trimmed.
              {"Текст.\r\n\r\n          Часть денег.\r\n\r\nЕщё.\r\n", "Часть денег.",
               "<p>Текст. </p>\r\n<h2>Часть денег.</h2>\r\n<p>Ещё. </p>"},
          });
}

TEST(TextsOfToday, OneParagraphALine) {
    // No empty lines and long lines or sentence ends: each line a paragraph or a heading,
    // a hyphen at a line's end no divided word.
    const std::string text =
        "Глава 1\r\nОн пришёл домой поздно.\r\nОна ждала его у окна весь долгий вечер, а потом и "
        "всю "
        "ночь, как у них было всегда заведено -\r\nИ ничего не сказала.\r\n";
    Check(DefaultSettings(),
          {{text, "Глава 1",
            "<h2>Глава 1</h2>\r\n<p>Он пришёл домой поздно. </p>\r\n<p>Она ждала его у окна "
            "весь долгий вечер, а потом и всю ночь, как у них было всегда заведено - </p>\r\n<p>И "
            "ничего не "
            "сказала. </p>"}});
    // "Пустая строка" chosen for a text that has none is the same.
    EXPECT_EQ(Convert(W(text), With(ParagraphConvention::Blank)).body,
              Convert(W(text), DefaultSettings()).body);
}

// The paragraphs and headings of a page body, as the tags and their text.
std::vector<std::string> Blocks(const std::string& body) {
    std::vector<std::string> blocks;
    static const std::regex block("<(p|h2)>([^<]+?) ?</\\1>");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), block);
         it != std::sregex_iterator(); ++it)
        blocks.push_back((*it)[1].str() + ":" + (*it)[2].str());
    return blocks;
}

TEST(TextsOfToday, PageToTextAndBackGivesTheSameParagraphsAndHeadings) {
    // A generated blank-line text: chapters, paragraphs of one and of several lines,
    // dialogue.
    std::string text;
    for (int chapter = 1; chapter <= 12; ++chapter) {
        text += "Глава " + std::to_string(chapter) + "\r\n\r\n";
        for (int k = 0; k < 6; ++k) {
            text += "Абзац " + std::to_string(k) + " главы, в нём несколько слов";
            text += k % 2 ? ",\r\nи он идёт на второй строке.\r\n\r\n" : ".\r\n\r\n";
        }
        text += "— Реплика героя, — сказал он.\r\n\r\n";
    }
    const PageTemplate t = BuildPageTemplate();
    std::string page, again;
    ASSERT_TRUE(TextToHtmlPage(W(text), DefaultSettings(), t, page));
    const std::string back = HtmlToText(page);
    ASSERT_TRUE(TextToHtmlPage(back, DefaultSettings(), t, again));
    const std::vector<std::string> first = Blocks(page), second = Blocks(again);
    ASSERT_EQ(first.size(), 12u * 8u);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first.front(), W("h2:Глава 1"));
    EXPECT_EQ(first[2], W("p:Абзац 1 главы, в нём несколько слов, и он идёт на второй строке."));
    EXPECT_EQ(Convert(back, DefaultSettings()).title, W("Глава 1"));
}

}  // namespace
}  // namespace vantorel
