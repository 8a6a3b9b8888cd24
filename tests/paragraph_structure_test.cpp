// SPDX-License-Identifier: GPL-2.0-or-later
#include "markup/paragraph_structure.h"

#include <gtest/gtest.h>

#include "commands/menus.h"
#include "commands/paragraph_commands.h"
#include "markup/element_location.h"
#include "tests/support/markup_page.h"

namespace vantorel {
namespace {

using test::MarkupPage;
using test::W;

constexpr const char* kHead = "x<HTML><HEAD><TITLE>Заглавие</TITLE></HEAD>\r\n";
constexpr const char* kBodyTag = "<body bgcolor=\"#FFFFFF\">";

std::string page(std::string_view body) {
    return std::string(kHead) + kBodyTag + "\r\n" + std::string(body) + "\r\n</body></HTML>";
}

const MenuEntry* entry(const std::vector<MenuEntry>& menu,
                       std::initializer_list<std::string_view> path) {
    const MenuEntry* e = FindMenuEntry(menu, path);
    EXPECT_TRUE(e && e->command);
    return e;
}

void run(std::initializer_list<std::string_view> path, MarkupPage& pg, bool mainMenu = false) {
    static const std::vector<MenuEntry> context = ContextMenuTable();
    static const std::vector<MenuEntry> main = MainMenuTable();
    const MenuEntry* e = entry(mainMenu ? main : context, path);
    if (e && e->command) e->command(pg.state);
}

constexpr const char* kJoin = "Объединить абзацы";
constexpr const char* kTooFew = "Надо выбрать не меньше двух параграфов!";

// Each row: the body with its selection, the mode, the body afterwards (empty: unchanged)
// and the notice.
TEST(ParagraphStructure, JoinParagraphs) {
    const struct {
        const char* body;
        JoinMode mode;
        const char* after;
        const char* notice;
    } rows[] = {
        // the first paragraph holds both texts, closed by the second one's "</p>"
        {"<p>o[ne</p>\r\n<p>tw]o</p>\r\n<p>three</p>", JoinMode::Paragraph,
         "<p>one\r\ntwo</p>\r\n<p>three</p>", ""},
        // the first tag keeps its attributes; the second tag goes with its style
        {"<p style=\"color:#000000\">Од[ин</p>\r\n<p style=\"font-weight:bold\">дв]а</p>",
         JoinMode::Paragraph, "<p style=\"color:#000000\">Один\r\nдва</p>", ""},
        // three paragraphs, the selection starting at the first tag itself
        {"[<p>a</p>\r\n<p>b</p>\r\n<p>c]</p>", JoinMode::Paragraph, "<p>a\r\nb\r\nc</p>", ""},
        {"<p>o[ne</p>\r\n<p>tw]o</p>\r\n<p>three</p>", JoinMode::AuthorFormat,
         "<pre>one\r\ntwo</pre>\r\n<p>three</p>", ""},
        // an earlier preformatted block in the stretch loses its tags
        {"<pre>a[a</pre>\r\n<p>b]b</p>", JoinMode::AuthorFormat, "<pre>aa\r\nbb</pre>", ""},
        // the selection runs past the last "</p>": that one closes the block, and the text
        // after it stays outside
        {"<p>o[ne</p>\r\n<p>two</p>\r\n<hr>]", JoinMode::Paragraph, "<p>one\r\ntwo</p>\r\n<hr>",
         ""},
        {"<p>o[ne</p>\r\n<p>two</p>\r\n<hr>]", JoinMode::AuthorFormat,
         "<pre>one\r\ntwo</pre>\r\n<hr>", ""},
        // cursor before the first paragraph: the stretch begins at the body tag, which stays
        // outside the block with the heading after it
        {"<h1>Ti[tle</h1>\r\n<p>one</p>\r\n<p>tw]o</p>", JoinMode::Paragraph,
         "<h1>Title</h1>\r\n<p>one\r\ntwo</p>", ""},
        {"<h1>Ti[tle</h1>\r\n<p>one</p>\r\n<p>tw]o</p>", JoinMode::AuthorFormat,
         "<h1>Title</h1>\r\n<pre>one\r\ntwo</pre>", ""},
        // a selection inside one paragraph
        {"<p>one</p>\r\n<p>t[w]o</p>", JoinMode::Paragraph, "", kTooFew},
        {"<p>one</p>\r\n<p>t[w]o</p>", JoinMode::AuthorFormat, "", kTooFew},
        // an upper-case second tag is not seen by the exact tag pass
        {"<p>o[ne</P>\r\n<P>tw]o</p>", JoinMode::Paragraph, "", kTooFew},
        {"<p>o|ne</p>\r\n<p>two</p>", JoinMode::Paragraph, "",
         "Нет выделенного текста!\r\nКомпьютер извиняется за то, что\r\nне знает, что нужно "
         "объединять!"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        MarkupPage pg(page(row.body));
        const std::string before = pg.text();
        JoinParagraphs(pg.state, row.mode);
        EXPECT_EQ(pg.text(), *row.after ? page(row.after) : before);
        if (*row.notice) {
            EXPECT_EQ(pg.ui.notices, std::vector<std::string>{row.notice});
        } else {
            EXPECT_TRUE(pg.ui.notices.empty());
        }
        // the snapshot comes after the empty-selection check only
        EXPECT_EQ(pg.snapshotTaken(), pg.ui.notices.empty() || std::string(row.notice) == kTooFew);
        if (pg.snapshotTaken()) {
            EXPECT_EQ(pg.undo(), before);
        }
    }
}

// No paragraph or body tag at or after the body tag before the cursor: nothing changes and
// nothing is said, though the snapshot has been taken.
TEST(ParagraphStructure, JoinNeedsAParagraphAfterTheBodyTag) {
    {  // the recorded BodyStart is not what counts: the body tag as the page holds it is
        MarkupPage pg(page("<p>o[ne</p>\r\n<p>tw]o</p>"));
        pg.state.BodyStart = pg.editor.textLength();
        JoinParagraphs(pg.state, JoinMode::Paragraph);
        EXPECT_EQ(pg.text(), page("<p>one\r\ntwo</p>"));
    }
    {  // a selection from the head into the body
        MarkupPage pg(std::string("x<HTML><HEAD><TITLE>За[главие</TITLE></HEAD>\r\n") +
                      "<body>\r\n<p>one</p>\r\n<p>tw]o</p>");
        const std::string before = pg.text();
        JoinParagraphs(pg.state, JoinMode::AuthorFormat);
        EXPECT_EQ(pg.text(), before);
        EXPECT_TRUE(pg.ui.notices.empty());
    }
    {  // no body tag and no paragraph tag before the cursor, BodyStart -1
        MarkupPage pg("plain [text</p>\r\n<p>mo]re</p>");
        ASSERT_EQ(pg.state.BodyStart, -1);
        const std::string before = pg.text();
        JoinParagraphs(pg.state, JoinMode::Paragraph);
        EXPECT_EQ(pg.text(), before);
        EXPECT_TRUE(pg.ui.notices.empty());
    }
}

TEST(ParagraphStructure, JoinStretchCarriesATagWithoutItsEnd) {
    // the pass stops at a "<p" with no ">" and the rest is carried over as it stands
    const JoinedStretch j = JoinStretch("<p>a</p>\r\n<p>b</p>\r\n<p c", JoinMode::Paragraph, true);
    EXPECT_EQ(j.paragraphTags, 2);
    EXPECT_EQ(j.text, "<p>a\r\nb\r\n<p c");
}

TEST(ParagraphStructure, JoinMenuItems) {
    MarkupPage join(page("<p>o[ne</p>\r\n<p>tw]o</p>"));
    run({kJoin}, join);
    EXPECT_EQ(join.text(), page("<p>one\r\ntwo</p>"));
    MarkupPage author(page("<p>o[ne</p>\r\n<p>tw]o</p>"));
    run({"Выделенный текст", "Авторский формат"}, author);
    EXPECT_EQ(author.text(), page("<pre>one\r\ntwo</pre>"));
}

TEST(ParagraphStructure, SplitParagraph) {
    {  // a selection collapses to its start and its text stays
        MarkupPage pg(page("<p style=\"color:#000000\">first [sec]ond</p>"));
        run({"Разъединить абзацы"}, pg);
        EXPECT_EQ(pg.text(), page("<p style=\"color:#000000\">first </p><p>second</p>"));
        EXPECT_TRUE(pg.ui.notices.empty());
        EXPECT_EQ(pg.undo(), page("<p style=\"color:#000000\">first second</p>"));
    }
}

// Each row: a body with the cursor mark, and the body afterwards ("" when the command refuses
// with its message, changing nothing and taking no snapshot). "</p><p>" never goes inside a
// tag, where it would cut the tag in two ("<body</p><p> bgcolor=...>" before).
TEST(ParagraphStructure, SplitParagraphPlaces) {
    const struct {
        const char* body;
        const char* after;
    } rows[] = {
        {"<p>first |second</p>", "<p>first </p><p>second</p>"},
        {"<p>first</p>|", "<p>first</p></p><p>"},
        {"|<p>a</p>", "</p><p><p>a</p>"},
        // inside a tag: the paragraph's, a span's, a closing one
        {"<p cl|ass=\"x\">a</p>", ""},
        {"<|p>a</p>", ""},
        {"<p>a <span style=\"color:re|d\">b</span></p>", ""},
        {"<p>a</|p>", ""},
        {"<p>a<|/p>", ""},
        // a "<" that opens no tag is text
        {"<p>1 < 2 |and 3 > 2</p>", "<p>1 < 2 </p><p>and 3 > 2</p>"},
    };
    const std::string refused = "Установите курсор на место разъединения!";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        MarkupPage pg(page(row.body));
        const std::string before = pg.text();
        run({"Разъединить абзацы"}, pg);
        if (*row.after) {
            EXPECT_EQ(pg.text(), page(row.after));
            EXPECT_TRUE(pg.ui.notices.empty());
            EXPECT_EQ(pg.undo(), before);
        } else {
            EXPECT_EQ(pg.text(), before);
            EXPECT_EQ(pg.ui.notices, std::vector<std::string>{refused});
            EXPECT_FALSE(pg.snapshotTaken());
        }
    }
    // In the body tag itself and before it: every place up to its ">" is refused, the place
    // right after it is not.
    MarkupPage pg(page("<p>a</p>"));
    const std::string before = pg.text();
    const Pos body = FindBody(pg.editor);
    const Pos afterTag = body + static_cast<Pos>(std::string_view(kBodyTag).size());
    for (Pos at = 0; at < afterTag; ++at) {
        pg.ui.notices.clear();
        pg.editor.setSelectionStart(at);
        SplitParagraph(pg.state);
        ASSERT_EQ(pg.text(), before) << at;
        EXPECT_EQ(pg.ui.notices, std::vector<std::string>{refused}) << at;
    }
    pg.editor.setSelectionStart(afterTag);
    SplitParagraph(pg.state);
    EXPECT_EQ(pg.text(), std::string(kHead) + kBodyTag + "</p><p>\r\n<p>a</p>\r\n</body></HTML>");
}

constexpr const char* kPicture = "Рисунок";
constexpr const char* kPicturePlace = "Выберите место для рисунка!";

FileDialogResult chosen(std::string path) { return {true, std::move(path)}; }

// Each item puts its block before the tag of the paragraph that holds the cursor.
TEST(ParagraphStructure, InsertPictureItems) {
    const struct {
        const char* item;
        const char* wrapper;
    } rows[] = {
        {"Без обтекания текстом", "<div style=\"text-align:center\">"},
        {"Обтекать текстом справа", "<div style=\"float:left\">"},
        {"Обтекать текстом слева", "<div style=\"float:right\">"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.item);
        MarkupPage pg(page("<p>one</p>\r\n<p>t|wo</p>"));
        pg.ui.files = {chosen("/home/u/Рисунки/кот.png")};
        run({"Вставка", kPicture, row.item}, pg, true);
        EXPECT_EQ(pg.text(), page(std::string("<p>one</p>\r\n") + row.wrapper +
                                  "<img src=\"/home/u/Рисунки/кот.png\"></div>\r\n<p>two</p>"));
        ASSERT_EQ(pg.ui.fileDialogs.size(), 1u);
        EXPECT_EQ(pg.ui.fileDialogs[0].first, FileDialogMode::Open);
        EXPECT_EQ(pg.ui.fileDialogs[0].second, "Файлы рисунков|*.gif;*.jpg;*.bmp;*.png");
        EXPECT_TRUE(pg.ui.notices.empty());
        // the path is written in the document's code page
        EXPECT_NE(pg.editor.textView().find(W("Рисунки/кот.png")), std::string_view::npos);
    }
}

// Each row: a body with the cursor mark, and the body afterwards, the block (float:left) in
// place of "#" ("" when the command refuses with its message, before the dialog and with no
// snapshot). The block goes before the paragraph or heading that holds the cursor, never
// before an earlier element, and nowhere outside one.
TEST(ParagraphStructure, InsertPicturePlaces) {
    const std::string block = "<div style=\"float:left\"><img src=\"/p.gif\"></div>\r\n";
    const struct {
        const char* body;
        const char* after;
    } rows[] = {
        {"<p>a</p>\r\n<p>b|</p>", "<p>a</p>\r\n#<p>b</p>"},
        {"|<p>a</p>", "#<p>a</p>"},
        {"<p>a <b>b|</b><hr>c</p>", "#<p>a <b>b</b><hr>c</p>"},
        // in a heading, after paragraphs closed or left open, or before them
        {"<p>a</p>\r\n<p>b</p>\r\n<h2>Гл|ава</h2>", "<p>a</p>\r\n<p>b</p>\r\n#<h2>Глава</h2>"},
        {"<p>a\r\n<H2 style=\"color:red\">Гл|ава</H2>",
         "<p>a\r\n#<H2 style=\"color:red\">Глава</H2>"},
        {"<h1>Гл|ава</h1>\r\n<p>a</p>", "#<h1>Глава</h1>\r\n<p>a</p>"},
        // a preformatted block is an element of its own
        {"<p>a</p>\r\n<pre>b|</pre>", "<p>a</p>\r\n#<pre>b</pre>"},
        // outside any element: before the first, between two, after the last, in a closing tag
        {"t|ext<p>a</p>", ""},
        {"<p>a</p>|\r\n<p>b</p>", ""},
        {"<h1>a</h1>\r\nte|xt", ""},
        {"<p>a</|p>", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.body);
        MarkupPage pg(page(row.body));
        SetUndoText(pg.state, "older");
        pg.ui.files = {chosen("/p.gif")};
        const std::string before = pg.text();
        InsertPicture(pg.state, kPictureFloatLeft);
        if (*row.after) {
            std::string after = row.after;
            after.replace(after.find('#'), 1, block);
            EXPECT_EQ(pg.text(), page(after));
            EXPECT_EQ(pg.undo(), before);
            EXPECT_TRUE(pg.ui.notices.empty());
        } else {
            EXPECT_EQ(pg.text(), before);
            EXPECT_EQ(pg.undo(), "older");
            EXPECT_EQ(pg.ui.notices, std::vector<std::string>{kPicturePlace});
            EXPECT_TRUE(pg.ui.fileDialogs.empty());
        }
    }
    {  // a double quote in the file name cannot end the attribute
        MarkupPage pg(page("<p>a|</p>"));
        pg.ui.files = {chosen("/a\"b.gif")};
        InsertPicture(pg.state, kPictureCentred);
        EXPECT_EQ(pg.text(), page("<div style=\"text-align:center\"><img src=\"/a%22b.gif\">"
                                  "</div>\r\n<p>a</p>"));
    }
}

TEST(ParagraphStructure, InsertPictureRefusals) {
    {  // too near the body tag: no dialog, no snapshot
        MarkupPage pg(page("<p>a</p>"));
        pg.editor.setSelectionStart(pg.state.BodyStart + 4);
        InsertPicture(pg.state, kPictureCentred);
        EXPECT_EQ(pg.ui.notices, std::vector<std::string>{kPicturePlace});
        EXPECT_TRUE(pg.ui.fileDialogs.empty());
        EXPECT_FALSE(pg.snapshotTaken());
    }
    {  // no paragraph or body tag before the cursor
        MarkupPage pg("plain text and mo|re text");
        ASSERT_EQ(pg.state.BodyStart, -1);
        const std::string before = pg.text();
        InsertPicture(pg.state, kPictureCentred);
        EXPECT_EQ(pg.text(), before);
        EXPECT_EQ(pg.ui.notices, std::vector<std::string>{kPicturePlace});
        EXPECT_TRUE(pg.ui.fileDialogs.empty());
    }
    // a cancelled dialog, an empty name and a choice of several files leave the page and take
    // no snapshot
    for (const auto& answer :
         {FileDialogResult{}, chosen(""), chosen("/home/u/one.gif\r/home/u/two.gif")}) {
        MarkupPage pg(page("<p>a|</p>"));
        pg.ui.files = {answer};
        const std::string before = pg.text();
        InsertPicture(pg.state, kPictureCentred);
        EXPECT_EQ(pg.text(), before);
        EXPECT_TRUE(pg.ui.notices.empty());
        EXPECT_FALSE(pg.snapshotTaken());
        EXPECT_EQ(pg.ui.fileDialogs.size(), 1u);
    }
}

}  // namespace
}  // namespace vantorel

namespace vantorel {
namespace {

// The text with the tags the join writes or drops taken out.
std::string withoutBlockTags(std::string s) {
    for (const char* tag : {"<p style=\"color:#000000\">", "<p>", "</p>", "<pre>", "</pre>"})
        for (size_t i = s.find(tag); i != std::string::npos; i = s.find(tag))
            s.erase(i, std::string_view(tag).size());
    return s;
}

// Every selection of a small page, in both modes: the text before the stretch and after the
// closing tag that follows the selection stays as it was, and no text but tags is lost.
TEST(ParagraphStructure, JoinKeepsEverythingButTags) {
    const std::string text = page(
        "<h1>Глава</h1>\r\n<p>one</p>\r\n<p style=\"color:#000000\">two</p>\r\n"
        "<pre>thr</pre>\r\n<p>four</p>\r\nend");
    MarkupPage pg(text);
    const std::string document(pg.editor.textView());
    const Pos length = static_cast<Pos>(document.size());
    for (const JoinMode mode : {JoinMode::Paragraph, JoinMode::AuthorFormat})
        for (Pos start = 0; start < length; ++start)
            for (Pos end = start + 1; end <= length; ++end) {
                pg.editor.setText(document);
                pg.editor.setSelectionStart(start);
                pg.editor.setSelectionLength(end - start);
                const std::string before(pg.editor.textView());
                const Pos from = FindLastTagBefore(pg.editor, "<p", start);
                const Pos close = pg.editor.find("</p>", end, length);
                JoinParagraphs(pg.state, mode);
                const std::string_view after = pg.editor.textView();
                if (after == before) continue;
                SCOPED_TRACE(testing::Message() << start << ".." << end);
                ASSERT_GE(from, pg.state.BodyStart);
                EXPECT_EQ(after.substr(0, static_cast<size_t>(from)),
                          std::string_view(before).substr(0, static_cast<size_t>(from)));
                if (close >= 0) {
                    const std::string tail = before.substr(static_cast<size_t>(close + 4));
                    EXPECT_TRUE(after.ends_with(tail));
                }
                EXPECT_EQ(withoutBlockTags(std::string(after)), withoutBlockTags(before));
                if (HasFailure()) return;  // one failing selection tells enough
            }
}

}  // namespace
}  // namespace vantorel
