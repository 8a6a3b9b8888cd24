// SPDX-License-Identifier: GPL-2.0-or-later
#include "markup/whole_text_style.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "commands/menus.h"
#include "commands/program_state.h"
#include "convert/page_template.h"
#include "core/text_buffer.h"
#include "settings/numeric_entry.h"
#include "tests/support/fake_ui.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;
using Edits = std::vector<std::pair<std::string, std::string>>;

// A page made by the template with the default settings.
std::string templatePage(const ConversionSettings& s = DefaultSettings()) {
    const PageTemplate t = BuildPageTemplate();
    // Only the head depends on s. The body is fixed, so a difference between two of these pages
    // comes from the settings.
    return ParagraphPageHead(t, s, "Title") + "<h2>Title</h2>\r\n<p>Body text. " + "</p>" +
           t.PageEnd;
}

// text with each "from" (which must stand in it exactly once) replaced by its "to".
std::string edited(std::string text, const Edits& edits) {
    // The edits are applied one after another, so a later "from" is looked for in the text that
    // the earlier ones have already changed.
    for (const auto& [from, to] : edits) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // A "from" found twice would leave it open which rule was meant, and a change made to the
        // wrong rule could pass unnoticed.
        EXPECT_EQ(text.find(from, at + 1), std::string::npos) << from;
        // The expectations above do not stop the function, and replace() throws std::out_of_range
        // when given npos.
        if (at != std::string::npos) text.replace(at, from.size(), to);
    }
    return text;
}

// One document with its own editor, fake dialogs and program state. Commands are run through the
// context menu table rather than called directly, so the tests also check that each entry used is
// wired to the right command.
struct Fixture {
    explicit Fixture(std::string text) : editor(std::move(text)) {
        // The caret is set near the end of the page, away from the style block, so a command has
        // to find the block by itself and not from the caret.
        editor.setSelectionStart(editor.textLength() - 12);  // in the body
    }
    TextBuffer editor;
    test::FakeUi ui;
    // Has to stay below editor and ui: members are initialised in the order of their declaration,
    // and this one is built from those two.
    ProgramState state{editor, ui, Locations{}};

    void run(std::string_view group, std::string_view item) {
        // Kept in a local variable because e points into the table and is still used when the
        // command runs.
        const auto menu = ContextMenuTable();
        const MenuEntry* e = FindMenuEntry(menu, {"Весь текст", group, item});
        // A failed ASSERT leaves only run(), not the test that called it. The test then goes on
        // with an unchanged page and fails at its own comparison as well.
        ASSERT_NE(e, nullptr) << item;
        ASSERT_TRUE(e->command) << item;
        e->command(state);
    }
};

TEST(WholeTextStyle, RebuildsTheParagraphRule) {
    // content is the text between the style tags, and property includes its colon. An old value
    // ends before the next ";" or "}", so the separators and line breaks around it survive. A
    // declaration added to an existing rule brings its own ";", even into an empty one: "p {}"
    // becomes "p {color:#f00;}". A rule made from nothing has no ";" and is put at the start of
    // the block.
    const struct {
        const char* content;
        const char* property;
        const char* value;
        const char* result;
    } cases[] = {
        // Replaced in place, the rest of the rule and the other rules kept.
        {"\r\np {font-size:10pt;\r\n   color:#0}\r\nh1 {font-size:16pt}\r\n", "font-size:", "12pt",
         "\r\np {font-size:12pt;\r\n   color:#0}\r\nh1 {font-size:16pt}\r\n"},
        {"\r\np {a:1;\r\n   text-indent:15pt}\r\nh1 {x}\r\n", "text-indent:", "20pt",
         "\r\np {a:1;\r\n   text-indent:20pt}\r\nh1 {x}\r\n"},
        // Missing from the rule (though present in a later one): first declaration.
        {"\r\np {font-size:10pt}\r\nh1 {text-decoration:underline}",
         "text-decoration:", "underline",
         "\r\np {text-decoration:underline;font-size:10pt}\r\nh1 {text-decoration:underline}"},
        {"p {}", "color:", "#f00", "p {color:#f00;}"},
        // "color:" inside "background-color:" is another declaration.
        {"p {background-color:#fff; color:#000}", "color:", "#f00",
         "p {background-color:#fff; color:#f00}"},
        {"p {background-color:#fff}", "color:", "#f00", "p {color:#f00;background-color:#fff}"},
        // A rule never closed: the old value runs to the end of the block.
        {"\r\np {font-size:1pt;color:red", "color:", "blue", "\r\np {font-size:1pt;color:blue"},
        {"\r\np {color:red", "font-size:", "9pt", "\r\np {font-size:9pt;color:red"},
        // No "p {" rule: exact case and one space before the brace are needed.
        {"\r\npre {font-size:10pt}\r\n", "font-weight:", "bold",
         "\r\np {font-weight:bold}\r\n\r\npre {font-size:10pt}\r\n"},
        {"\r\nP {color:red}\r\n", "color:", "", "\r\np {color:}\r\n\r\nP {color:red}\r\n"},
        {"\r\np{color:red}\r\n", "color:", "#1", "\r\np {color:#1}\r\n\r\np{color:red}\r\n"},
        {"", "color:", "#1", "\r\np {color:#1}\r\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RebuildPageStyle(c.content, c.property, c.value), c.result) << c.content;
}

// Every entry on a template page: the prompt it shows, the answer, and the only edits made
// to the page.
TEST(WholeTextStyle, EntriesChangeOnlyTheirDeclaration) {
    const std::pair<std::string, std::string> noQuestion;
    const struct {
        const char* group;
        const char* item;
        std::string answer;
        std::pair<std::string, std::string> question;  // caption, question
        Edits edits;
    } cases[] = {
        {"Размер шрифта", "8pt", "", noQuestion, {{"p {font-size:10pt;", "p {font-size:8pt;"}}},
        {"Размер шрифта", "12pt", "", noQuestion, {{"p {font-size:10pt;", "p {font-size:12pt;"}}},
        {"Размер шрифта", "16pt", "", noQuestion, {{"p {font-size:10pt;", "p {font-size:16pt;"}}},
        {"Размер шрифта",
         "Другой",
         "14",
         {"Ввод размера шрифта", "Введите размер шрифта (1-2 цифры):"},
         {{"p {font-size:10pt;", "p {font-size:14pt;"}}},
        {"Размер шрифта",
         "Другой",
         "",  // cancelled: nothing changes, no snapshot
         {"Ввод размера шрифта", "Введите размер шрифта (1-2 цифры):"},
         {}},
        {"Стиль шрифта",
         "Утолщенный",
         "",
         noQuestion,
         {{"p {font-size", "p {font-weight:bold;font-size"}}},
        {"Стиль шрифта", "Курсив", "", noQuestion, {{"font-style:normal;", "font-style:italic;"}}},
        {"Стиль шрифта",
         "Подчеркнутый",
         "",
         noQuestion,
         {{"p {font-size", "p {text-decoration:underline;font-size"}}},
        {"Стиль шрифта",
         "Надчеркнутый",
         "",
         noQuestion,
         {{"p {font-size", "p {text-decoration:overline;font-size"}}},
        {"Имя шрифта",
         "Courier",
         "",
         noQuestion,
         {{"font-family:Arial;\r\n   text-align:left",
           "font-family:\"Courier\";\r\n   text-align:left"}}},
        {"Имя шрифта",
         "Times New Roman",
         "",
         noQuestion,
         {{"font-family:Arial;\r\n   text-align:left",
           "font-family:\"Times New Roman\";\r\n   text-align:left"}}},
        {"Имя шрифта",
         "Другое",
         "Мой шрифт",
         {"Ввод имени шрифта", "Введите имя шрифта:"},
         {{"font-family:Arial;\r\n   text-align:left",
           "font-family:" + W("Мой шрифт") + ";\r\n   text-align:left"}}},
        {"Цвет шрифта",
         "Красный",
         "",
         noQuestion,
         {{"color:#0;\r\n   font-family:Arial;\r\n   text-align:left",
           "color:#dc143c;\r\n   font-family:Arial;\r\n   text-align:left"}}},
        {"Цвет шрифта",
         "Коричневый",
         "",
         noQuestion,
         {{"color:#0;\r\n   font-family:Arial;\r\n   text-align:left",
           "color:#a0522d;\r\n   font-family:Arial;\r\n   text-align:left"}}},
        {"Выравнивание",
         "По обоим краям",
         "",
         noQuestion,
         {{"text-align:left;", "text-align:justify;"}}},
        {"Выравнивание", "По центру", "", noQuestion, {{"text-align:left;", "text-align:center;"}}},
        {"Отступы",
         "Начала абзаца",
         "20",
         {"Ввод отступа", "Введите размер отступа первой строки абзаца:"},
         {{"text-indent:15pt}", "text-indent:20pt}"}}},
        {"Отступы",
         "От левого края",
         "7",
         {"Ввод отступа", "Введите размер отступа от левого края:"},
         {{"margin-left:12pt;", "margin-left:7pt;"}}},
        {"Отступы",
         "От правого края",
         "3",
         {"Ввод отступа", "Введите размер отступа от правого края:"},
         {{"p {font-size", "p {margin-right:3pt;font-size"}}},
        {"Отступы",
         "Междустрочный интервал",
         "14",
         {"Ввод размера интервала", "Введите размер интервала между строками:"},
         {{"line-height:12pt;", "line-height:14pt;"}}},
        {"Отступы",
         "Интервал между абзацами",
         "9",
         {"Ввод размера интервала", "Введите размер интервала между абзацами:"},
         {{"margin-top:5pt;", "margin-top:4pt;"}, {"margin-bottom:5pt;", "margin-bottom:4pt;"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.group) + " > " + c.item);
        Fixture f(templatePage());
        const std::string before = f.editor.text();
        if (!c.question.first.empty()) f.ui.values = {c.answer};
        f.run(c.group, c.item);
        EXPECT_EQ(f.editor.text(), edited(before, c.edits));
        if (c.question.first.empty()) {
            EXPECT_TRUE(f.ui.questions.empty());
        } else {
            ASSERT_EQ(f.ui.questions.size(), 1u);
            EXPECT_EQ(f.ui.questions[0], c.question);
            // Only the font name's prompt takes any text; the others check for numbers.
            EXPECT_EQ(PromptChecksNumbers(c.question.second), c.item != std::string("Другое"));
        }
        EXPECT_EQ(UndoSnapshotTaken(f.state), !c.edits.empty());
        if (c.edits.size() == 1) {
            EXPECT_EQ(UndoSnapshotText(f.state).value_or(""), before);
        }
        if (!c.edits.empty()) {
            EXPECT_EQ(f.state.BodyStart, static_cast<Pos>(f.editor.text().find("<body")));
        }
        EXPECT_EQ(f.state.settings, ConversionSettings{});
        EXPECT_TRUE(f.ui.notices.empty());
    }
}

// The colour chosen is stored too; a cancelled dialog keeps the setting and the page.
TEST(WholeTextStyle, OtherColourIsStoredInTheSettings) {
    const struct {
        std::string answer;  // empty: the dialog is cancelled
        std::string value;
    } cases[] = {{"#FF8000", "#FF8000"}, {"", "#0"}};
    for (const auto& c : cases) {
        Fixture f(templatePage());
        const std::string before = f.editor.text();
        f.state.settings.fontcolor = "#0";
        if (!c.answer.empty()) f.ui.colors = {c.answer};
        f.run("Цвет шрифта", "Другой");
        EXPECT_EQ(f.ui.colorDialogs, 1);
        EXPECT_EQ(f.state.settings.fontcolor, c.value);
        EXPECT_EQ(f.editor.text(),
                  edited(before, {{"color:#0;\r\n   font-family:Arial;\r\n   text-align:left",
                                   "color:" + c.value +
                                       ";\r\n   font-family:Arial;\r\n   text-align:left"}}));
        EXPECT_EQ(UndoSnapshotTaken(f.state), !c.answer.empty());
    }
}

// The answer is read as a whole number from its start and halved toward zero; the snapshot
// left holds the page with the new top margin.
TEST(WholeTextStyle, ParagraphSpacingIsHalfTheAnswer) {
    const struct {
        const char* answer;
        const char* half;
    } cases[] = {{"9", "4"},  {"13", "6"},  {"-13", "-6"},
                 {"+8", "4"}, {" 12", "0"}, {"12ab", "6"},
                 {"-", "0"},  {"1-2", "0"}, {"99999999999999999999999", "499999999999999999"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Fixture f(templatePage());
        const std::string before = f.editor.text();
        f.ui.values = {c.answer};
        f.run("Отступы", "Интервал между абзацами");
        const std::string half = c.half;
        EXPECT_EQ(f.editor.text(),
                  edited(before, {{"margin-top:5pt;", "margin-top:" + half + "pt;"},
                                  {"margin-bottom:5pt;", "margin-bottom:" + half + "pt;"}}));
        EXPECT_EQ(UndoSnapshotText(f.state).value_or(""),
                  edited(before, {{"margin-top:5pt;", "margin-top:" + half + "pt;"}}));
    }
}

TEST(WholeTextStyle, PreformattedPageGetsANewParagraphRule) {
    const PageTemplate t = BuildPageTemplate();
    ConversionSettings s = DefaultSettings();
    // The style block of such a page has a "pre {" rule but no "p {" rule, and the first must not
    // be taken for the second.
    s.pre = true;
    const std::string before = PreformattedPage(t, s, "First", "First\r\n  second\r\n");
    Fixture f(before);
    f.run("Стиль шрифта", "Утолщенный");
    // The new rule stands first in the block, with an empty line between it and the "pre {" rule.
    EXPECT_EQ(f.editor.text(),
              edited(before, {{"\">\r\npre {", "\">\r\np {font-weight:bold}\r\n\r\npre {"}}));
}

// Pages without a usable style block are left as they were; the snapshot is still taken and
// BodyStart still refreshed.
TEST(WholeTextStyle, NoStyleBlockLeavesThePage) {
    // In turn: an empty document, text with no tags, an opening tag that is never closed, and a
    // closing tag that stands before the opening one with none after it.
    const std::string documents[] = {
        "",
        W("Просто текст"),
        "x<STYLE TYPE=\"text/css\">\r\np {color:red}\r\n<body>",
        "x</STYLE><STYLE TYPE=\"text/css\">\r\np {color:red}\r\n<body>",
    };
    for (const std::string& d : documents) {
        Fixture f(d);
        // A stale value that fits none of the documents, so the expectation below holds only if
        // the command works the position out again.
        f.state.BodyStart = 99;
        f.run("Размер шрифта", "12pt");
        EXPECT_EQ(f.editor.text(), d);
        EXPECT_TRUE(UndoSnapshotTaken(f.state));
        // A document without "<body" must give -1; the first two take this path.
        EXPECT_EQ(f.state.BodyStart, static_cast<Pos>(d.find("<body") == std::string::npos
                                                          ? -1
                                                          : static_cast<Pos>(d.find("<body"))));
    }
}

// Opening tags other than the template's: the new rule goes right after the tag's ">", never
// inside the tag or into a rule.
TEST(WholeTextStyle, LongerOpeningTagStaysWhole) {
    // MEDIA comes after TYPE, so a rule inserted straight after the TYPE attribute would land
    // inside the tag.
    const std::string before =
        "x<HEAD><STYLE TYPE=\"text/css\" MEDIA=\"screen\">\r\nh1 {color:red}\r\n</STYLE></HEAD>"
        "<body>";
    Fixture f(before);
    f.run("Размер шрифта", "9pt");
    EXPECT_EQ(
        f.editor.text(),
        edited(before, {{"\"screen\">\r\nh1", "\"screen\">\r\np {font-size:9pt}\r\n\r\nh1"}}));
    // A rule already there is found as usual.
    f.run("Размер шрифта", "8pt");
    // The expected text is built from the original page, not from the result of the first command.
    // It holds a single "p {" rule, so the 9pt must have been replaced and no second rule put in
    // front of it.
    EXPECT_EQ(
        f.editor.text(),
        edited(before, {{"\"screen\">\r\nh1", "\"screen\">\r\np {font-size:8pt}\r\n\r\nh1"}}));
}

TEST(WholeTextStyle, ShortOpeningTagKeepsTheRules) {
    // This tag is in lower case and has no attributes. Skipping as many characters as <STYLE
    // TYPE="text/css"> has would end inside the h1 rule and split it.
    const std::string before = "x<style>\r\nh1 {color:red; font-size:12pt}\r\n</style><body>";
    Fixture f(before);
    f.run("Стиль шрифта", "Курсив");
    EXPECT_EQ(f.editor.text(),
              edited(before, {{"<style>\r\nh1", "<style>\r\np {font-style:italic}\r\n\r\nh1"}}));
}

// The heading rule's own text-decoration is not the paragraph rule's; a second use of an
// entry replaces the value the first one wrote.
TEST(WholeTextStyle, DeclarationsOfOtherRulesAndRepeatedUse) {
    ConversionSettings s = DefaultSettings();
    // Puts a text-decoration with the value "underline" into a heading rule, the same declaration
    // that the entry below is to write into the paragraph rule.
    s.hfontstyle = "underline";
    const std::string before = templatePage(s);
    // Makes sure that the page really has the declaration that could be mistaken for the
    // paragraph's; without it the test would prove nothing.
    ASSERT_NE(before.find("h3 {font-size:16pt;\r\n   text-decoration:underline;"),
              std::string::npos);
    Fixture f(before);
    f.run("Стиль шрифта", "Подчеркнутый");
    const std::string once =
        edited(before, {{"p {font-size", "p {text-decoration:underline;font-size"}});
    // If the heading's declaration were taken for the paragraph's, underline would replace
    // underline and the page would not change at all, which this comparison would show.
    EXPECT_EQ(f.editor.text(), once);
    f.run("Стиль шрифта", "Надчеркнутый");
    // Compared with an edit of the original page, so the paragraph rule must hold one
    // text-decoration, with overline in place of underline.
    EXPECT_EQ(f.editor.text(),
              edited(before, {{"p {font-size", "p {text-decoration:overline;font-size"}}));
    // The second use took its own snapshot, so Undo would go back to the underlined page and not
    // to the original one.
    EXPECT_EQ(UndoSnapshotText(f.state).value_or(""), once);
}

}  // namespace
}  // namespace vantorel
