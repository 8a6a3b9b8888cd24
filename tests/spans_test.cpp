// SPDX-License-Identifier: GPL-2.0-or-later
#include "markup/spans.h"

#include <gtest/gtest.h>

#include "commands/menus.h"
#include "commands/selection_commands.h"
#include "markup/element_location.h"
#include "tests/support/markup_page.h"

namespace vantorel {
namespace {

using test::MarkupPage;

constexpr const char* kTagsMessage = "Неверно выделен текст. Внутри\r\nне должно быть тегов!";

// Each row: a page with its selection, the declaration, and the page afterwards (empty: the
// page stays as it was) with the notice shown and whether a snapshot was taken.
TEST(Spans, WrapSelectionInSpan) {
    const struct {
        const char* body;
        const char* property;
        const char* value;
        const char* after;  // empty: unchanged
        const char* notice;
        bool snapshot;
    } rows[] = {
        // a word inside a paragraph; the paragraph's tags stay as they were
        {"<p>some [word] here</p>\r\n<p>next</p>", "font-size:", "8pt",
         "<p>some <span style=\"font-size:8pt\">word</span> here</p>\r\n<p>next</p>", "", true},
        {"<p style=\"color:#000000\">Первое [слово] тут</p>", "color:", "#dc143c",
         "<p style=\"color:#000000\">Первое <span style=\"color:#dc143c\">слово</span> тут</p>", "",
         true},
        // right up to the closing tag is accepted
        {"<p>some word [here]</p>", "font-weight:", "bold",
         "<p>some word <span style=\"font-weight:bold\">here</span></p>", "", true},
        // a character of "</p>", or a run into the next paragraph, is refused
        {"<p>some word [here<]/p>", "font-weight:", "bold", "", kTagsMessage, false},
        {"<p>one [two</p>\r\n<p>thr]ee</p>", "font-weight:", "bold", "", kTagsMessage, true},
        // no "</p" after the selection start
        {"<p>one</p>\r\n<p>last [word]", "font-weight:", "bold", "", kTagsMessage, true},
        // a whole earlier span, tags included, is nested in the new one
        {"<p>a [<span style=\"color:#000000\">b</span>] c</p>", "font-style:", "italic",
         "<p>a <span style=\"font-style:italic\"><span style=\"color:#000000\">b</span></span>"
         " c</p>",
         "", true},
        // only "</p" is looked at: a heading before a paragraph is accepted
        {"<h2>[Глава]</h2>\r\n<p>x</p>", "font-family:", "'Times New Roman'",
         "<h2><span style=\"font-family:'Times New Roman'\">Глава</span></h2>\r\n<p>x</p>", "",
         true},
        // span tags that do not pair up
        {"<p>a [<span style=\"color:#000000\">b]</span> c</p>", "font-style:", "italic", "",
         "Неверно выделен текст. Внутри текста\r\nдолжны быть только вложенные теги SPAN!", true},
        {"<p>a <span style=\"color:#000000\">b[</span> c]</p>", "font-style:", "italic", "",
         "Неверно выделен текст. Внутри текста\r\nдолжны быть только вложенные теги SPAN!", true},
        // nothing selected
        {"<p>some wo|rd</p>", "font-size:", "8pt", "", "Нет выделенного текста!", false},
        // a selection that starts or ends inside a tag would cut it: refused before the
        // snapshot ("<p<span style=...>></span>" before)
        {"<p[>]some</p>", "font-size:", "8pt", "", kTagsMessage, false},
        {"<p[>some] word</p>", "font-size:", "8pt", "", kTagsMessage, false},
        {"<p style=\"co[lor:red\">some] word</p>", "font-size:", "8pt", "", kTagsMessage, false},
        {"<p>some <b[>word]</b></p>", "font-size:", "8pt", "", kTagsMessage, false},
        {"<p>[some <b]>word</b></p>", "font-size:", "8pt", "", kTagsMessage, false},
        // whole tags inside the selection are allowed, and a "<" that opens no tag is text
        {"<p>[some <b>word</b>] x</p>", "font-size:", "8pt",
         "<p><span style=\"font-size:8pt\">some <b>word</b></span> x</p>", "", true},
        {"<p>1 [< 2] x</p>", "font-size:", "8pt",
         "<p>1 <span style=\"font-size:8pt\">< 2</span> x</p>", "", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        MarkupPage pg(test::PageAround(row.body));
        const std::string before = pg.text();
        WrapSelectionInSpan(pg.state, test::W(row.property), test::W(row.value));
        const bool changed = *row.after != '\0';
        EXPECT_EQ(pg.text(), changed ? test::PageAround(row.after) : before);
        if (*row.notice) {
            EXPECT_EQ(pg.ui.notices, std::vector<std::string>{row.notice});
        } else {
            EXPECT_TRUE(pg.ui.notices.empty());
        }
        EXPECT_EQ(pg.snapshotTaken(), row.snapshot);
        if (row.snapshot) {
            EXPECT_EQ(pg.undo(), before);
        }
        if (changed) {  // the caret stands after the new "</span>"
            const Pos caret = pg.editor.selectionStart();
            EXPECT_EQ(pg.editor.selectionLength(), 0);
            ASSERT_GE(caret, 7);
            EXPECT_EQ(pg.editor.textView().substr(static_cast<size_t>(caret - 7), 7), "</span>");
        }
    }
}

// A selection that starts before the body tag (in the page head) changes nothing, silently;
// a page typed by hand without a body tag is worked on anywhere.
TEST(Spans, SelectionBeforeTheBodyTag) {
    {
        MarkupPage pg(std::string("x<HTML><HEAD><TITLE>[Загл]авие</TITLE></HEAD>\r\n") +
                      "<body>\r\n<p>a</p>\r\n</body></HTML>");
        const std::string before = pg.text();
        WrapSelectionInSpan(pg.state, "color:", "#000000");
        EXPECT_EQ(pg.text(), before);
        EXPECT_TRUE(pg.ui.notices.empty());
        EXPECT_FALSE(pg.snapshotTaken());
    }
    {
        MarkupPage pg("<p>[a]</p>");
        pg.state.BodyStart = 0;
        WrapSelectionInSpan(pg.state, "color:", "#000000");
        EXPECT_EQ(pg.text(), "<p><span style=\"color:#000000\">a</span></p>");
    }
}

TEST(Spans, SpansPairUp) {
    EXPECT_TRUE(SpansPairUp("plain text"));
    EXPECT_TRUE(SpansPairUp("SPAN in capitals is not looked at <SPAN>"));
    EXPECT_TRUE(SpansPairUp("<span a><span b>x</span></span>"));
    EXPECT_FALSE(SpansPairUp("<span a>x"));
    EXPECT_FALSE(SpansPairUp("x</span>"));
    EXPECT_TRUE(SpansPairUp("the word span, no tag"));
    EXPECT_FALSE(SpansPairUp("<span a><span b>x</span>"));
}

Command menuCommand(std::initializer_list<std::string_view> path) {
    static const std::vector<MenuEntry> menu = ContextMenuTable();
    const MenuEntry* e = FindMenuEntry(menu, path);
    return e ? e->command : Command{};
}

// The menu items reach the span command with their declaration; the prompting items ask
// first, and a cancelled prompt (opening nullptr) changes nothing and takes no snapshot.
TEST(Spans, MenuItems) {
    const struct {
        std::initializer_list<std::string_view> path;
        std::vector<std::string> values, colors;
        const char* opening;
    } rows[] = {
        {{"Выделенный текст", "Размер шрифта", "16pt"}, {}, {}, "font-size:16pt"},
        {{"Выделенный текст", "Размер шрифта", "Другой"}, {"13"}, {}, "font-size:13pt"},
        {{"Выделенный текст", "Размер шрифта", "Другой"}, {}, {}, nullptr},
        {{"Выделенный текст", "Стиль шрифта", "Надчеркнутый"}, {}, {}, "text-decoration:overline"},
        {{"Выделенный текст", "Имя шрифта", "Times New Roman"},
         {},
         {},
         "font-family:'Times New Roman'"},
        {{"Выделенный текст", "Имя шрифта", "Другое"}, {"Вердана"}, {}, "font-family:Вердана"},
        {{"Выделенный текст", "Имя шрифта", "Другое"}, {}, {}, nullptr},
        {{"Выделенный текст", "Цвет шрифта", "Темно-желтый"}, {}, {}, "color:#e0c700"},
        {{"Выделенный текст", "Цвет шрифта", "Другой"}, {}, {"#12AB34"}, "color:#12AB34"},
        {{"Выделенный текст", "Цвет шрифта", "Другой"}, {}, {}, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.opening ? row.opening : *(row.path.end() - 1));
        const Command command = menuCommand(row.path);
        ASSERT_TRUE(command);
        MarkupPage pg(test::PageAround("<p>a [b] c</p>"));
        pg.ui.values.assign(row.values.begin(), row.values.end());
        pg.ui.colors.assign(row.colors.begin(), row.colors.end());
        command(pg.state);
        if (!row.opening) {
            EXPECT_EQ(pg.text(), test::PageAround("<p>a b c</p>"));
            EXPECT_FALSE(pg.snapshotTaken());
            continue;
        }
        EXPECT_EQ(pg.text(), test::PageAround(std::string("<p>a <span style=\"") + row.opening +
                                              "\">b</span> c</p>"));
    }
}

// Each row: the body with its selection, the "Выделенный текст" item and its answer, and the
// body afterwards ("" when refused with the tag message, the page and the undo copy kept). A
// selection that starts or ends inside a tag is refused after the item has asked; whole tags
// inside it are wrapped with the text ("<p<span style=...>></span>" before).
TEST(Spans, MenuItemsRefuseASelectionThatCutsATag) {
    const struct {
        const char* body;
        std::initializer_list<std::string_view> path;
        const char* answer;  // typed, or chosen in the colour dialog for "Цвет шрифта"
        const char* after;
    } rows[] = {
        {"<p[>]some</p>", {"Выделенный текст", "Размер шрифта", "8pt"}, "", ""},
        {"<p style=\"co[lor:red\">some] word</p>",
         {"Выделенный текст", "Цвет шрифта", "Другой"},
         "#12AB34",
         ""},
        {"<p>some <b[>word]</b></p>", {"Выделенный текст", "Имя шрифта", "Другое"}, "Arial", ""},
        {"<p>[some <b]>word</b></p>", {"Выделенный текст", "Размер шрифта", "Другой"}, "9", ""},
        {"<p>[some <b>word</b>] x</p>",
         {"Выделенный текст", "Стиль шрифта", "Утолщенный"},
         "",
         "<p><span style=\"font-weight:bold\">some <b>word</b></span> x</p>"},
        {"<p>1 [< 2] x</p>",
         {"Выделенный текст", "Размер шрифта", "8pt"},
         "",
         "<p>1 <span style=\"font-size:8pt\">< 2</span> x</p>"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        MarkupPage pg(test::PageAround(row.body));
        SetUndoText(pg.state, "older");
        const bool color = *(row.path.end() - 2) == "Цвет шрифта";
        if (*row.answer) (color ? pg.ui.colors : pg.ui.values).push_back(row.answer);
        const std::string before = pg.text();
        test::RunMenuEntry(pg, false, row.path);
        if (*row.after) {
            EXPECT_EQ(pg.text(), test::PageAround(row.after));
            EXPECT_TRUE(pg.ui.notices.empty());
            EXPECT_EQ(pg.undo(), before);
        } else {
            EXPECT_EQ(pg.text(), before);
            EXPECT_EQ(pg.ui.notices, std::vector<std::string>{kTagsMessage});
            EXPECT_EQ(pg.undo(), "older");
        }
        // the prompting items asked before refusing
        if (*row.answer) {
            EXPECT_TRUE(pg.ui.values.empty() && pg.ui.colors.empty());
        }
    }
}

// The prompt comes before the checks: the user answers and then sees the refusal.
TEST(Spans, PromptComesBeforeTheChecks) {
    MarkupPage pg(test::PageAround("<p>a |b c</p>"));
    pg.ui.values = {"12"};
    menuCommand({"Выделенный текст", "Размер шрифта", "Другой"})(pg.state);
    ASSERT_EQ(pg.ui.questions.size(), 1u);
    EXPECT_EQ(pg.ui.questions[0].first, "Ввод размера шрифта");
    EXPECT_EQ(pg.ui.questions[0].second, "Введите размер шрифта (1-2 цифры):");
    EXPECT_EQ(pg.ui.notices, std::vector<std::string>{"Нет выделенного текста!"});

    MarkupPage name(test::PageAround("<p>a |b c</p>"));
    menuCommand({"Выделенный текст", "Имя шрифта", "Другое"})(name.state);
    ASSERT_EQ(name.ui.questions.size(), 1u);
    EXPECT_EQ(name.ui.questions[0].first, "Ввод имени шрифта");
    EXPECT_EQ(name.ui.questions[0].second, "Введите имя шрифта:");

    MarkupPage color(test::PageAround("<p>a |b c</p>"));
    menuCommand({"Выделенный текст", "Цвет шрифта", "Другой"})(color.state);
    EXPECT_EQ(color.ui.colorDialogs, 1);
}

}  // namespace
}  // namespace vantorel

namespace vantorel {
namespace {

// Every selection of a small page: the command either leaves the page as it was or puts the
// two span tags around exactly the selected text.
TEST(Spans, EverySelectionWrapsOnlyItsText) {
    const std::string text =
        test::PageAround("<p>one <b>two</b></p>\r\n<h2>Глава</h2>\r\n<p>три</p>");
    MarkupPage pg(text);
    const std::string document(pg.editor.textView());
    const Pos length = static_cast<Pos>(document.size());
    for (Pos start = 0; start < length; ++start)
        for (Pos end = start + 1; end <= length; ++end) {
            pg.editor.setText(document);
            pg.editor.setSelectionStart(start);
            pg.editor.setSelectionLength(end - start);
            const std::string before(pg.editor.textView());
            WrapSelectionInSpan(pg.state, "color:", "#000000");
            const std::string_view after = pg.editor.textView();
            if (after == before) continue;
            SCOPED_TRACE(testing::Message() << start << ".." << end);
            const auto s = static_cast<size_t>(start), n = static_cast<size_t>(end - start);
            EXPECT_EQ(after, before.substr(0, s) +
                                 SpanAround("color:", "#000000", before.substr(s, n)) +
                                 before.substr(s + n));
            EXPECT_GT(s, before.find('>', before.find("<body")));  // after the body tag
            EXPECT_EQ(before.substr(s, n).find("</p"), std::string::npos);
            EXPECT_FALSE(IsInsideTag(before, start));
            EXPECT_FALSE(IsInsideTag(before, end));
            if (HasFailure()) return;  // one failing selection tells enough
        }
}

}  // namespace
}  // namespace vantorel
