// SPDX-License-Identifier: GPL-2.0-or-later
#include "markup/background.h"

#include <gtest/gtest.h>

#include "commands/menus.h"
#include "commands/program_state.h"
#include "core/text_buffer.h"
#include "tests/support/fake_ui.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

// A short page in the template's shape; rule is the background rule line, if any.
std::string page(std::string_view bodyTag = "<body bgcolor=\"#FFFFFF\">",
                 std::string_view rule = "", std::string_view paragraph = "Абзац") {
    std::string p =
        "<!DOCTYPE x>\r\n<HTML><HEAD>\r\n<STYLE TYPE=\"text/css\">\r\n"
        "p {font-size:12pt;\r\n   color:#000000}\r\n";
    p += rule;
    p += "</STYLE>\r\n</HEAD>\r\n";
    p += bodyTag;
    p += "\r\n<p>" + W(paragraph) + "</p>\r\n</body></html>";
    return p;
}

struct Fixture {
    explicit Fixture(std::string text) : editor(std::move(text)) {
        state.settings.bgcolor = "#123456";
        state.settings.bgimage = "old.gif";
    }
    TextBuffer editor;
    test::FakeUi ui;
    ProgramState state{editor, ui, Locations{}};
};

void run(ProgramState& state, std::initializer_list<std::string_view> path) {
    const auto main = MainMenuTable();
    const MenuEntry* e = FindMenuEntry(main, path);
    ASSERT_NE(e, nullptr);
    ASSERT_TRUE(e->command);
    e->command(state);
}

TEST(Background, BodyTagGetsTheColour) {
    const struct {
        const char* tag;
        const char* color;
        const char* result;
    } cases[] = {
        {"<body bgcolor=\"#FFFFFF\">", "#c0c0c0", "<body bgcolor=\"#c0c0c0\">"},
        {"<body bgcolor=\"#FFFFFF\" text=\"#000000\">", "#c0c0c0",
         "<body bgcolor=\"#c0c0c0\" text=\"#000000\">"},
        {"<body text=\"#000000\">", "#c0c0c0", "<body bgcolor=\"#c0c0c0\" text=\"#000000\">"},
        {"<body>", "#c0c0c0", "<body bgcolor=\"#c0c0c0\">"},
        {"<BODY>", "#c0c0c0", "<body bgcolor=\"#c0c0c0\">"},
        // A capitalised attribute is not recognised: a lower-case one goes in first.
        {"<body BGCOLOR=\"#fff\">", "#c0c0c0", "<body bgcolor=\"#c0c0c0\" BGCOLOR=\"#fff\">"},
        {"<body bgcolor=\"#FFFFFF\">", "", "<body bgcolor=\"\">"},
        // The attribute is read as a browser reads it: its whole value goes, however quoted,
        // and a name inside another attribute is not it.
        {"<body bgcolor=\"#a b\" text=x>", "#c0c0c0", "<body bgcolor=\"#c0c0c0\" text=x>"},
        {"<body bgcolor='#fff'>", "#c0c0c0", "<body bgcolor='#c0c0c0'>"},
        {"<body bgcolor=#fff text=x>", "#c0c0c0", "<body bgcolor=#c0c0c0 text=x>"},
        {"<body data-bgcolor=\"x\">", "#c0c0c0", "<body bgcolor=\"#c0c0c0\" data-bgcolor=\"x\">"},
        {"<body title=\"bgcolor x\">", "#c0c0c0", "<body bgcolor=\"#c0c0c0\" title=\"bgcolor x\">"},
        {"<body\r\ntext=x>", "#c0c0c0", "<body bgcolor=\"#c0c0c0\"\r\ntext=x>"},
    };
    for (const auto& c : cases) EXPECT_EQ(BodyTagWithBgColor(c.tag, c.color), c.result) << c.tag;
}

// Every named colour rewrites only the body tag's value, keeps the settings and leaves the
// page before the change in the snapshot.
TEST(Background, NamedColoursChangeOnlyTheBodyTag) {
    const struct {
        const char* caption;
        const char* code;
    } colours[] = {
        {"Белый", "#ffffff"},          {"Светло-серый", "#e6e6e6"},
        {"Серый", "#c0c0c0"},          {"Темно-серый", "#a0a0a0"},
        {"Светло-голубой", "#00ffff"}, {"Голубой", "#00c0ff"},
        {"Светло-зеленый", "#80ff80"}, {"Зеленый", "#00ff00"},
        {"Сине-зеленый", "#40e0d0"},   {"Светло-фиолетовый", "#f0f8ff"},
    };
    for (const auto& c : colours) {
        Fixture f(page("<body bgcolor=\"#FFFFFF\" text=\"#000000\">"));
        f.state.BodyStart = 7;
        run(f.state, {"Вставка", "Фон", c.caption});
        EXPECT_EQ(f.editor.text(),
                  page("<body bgcolor=\"" + std::string(c.code) + "\" text=\"#000000\">"))
            << c.caption;
        EXPECT_EQ(UndoSnapshotText(f.state).value_or(""),
                  page("<body bgcolor=\"#FFFFFF\" text=\"#000000\">"));
        EXPECT_EQ(f.state.settings.bgcolor, "#123456");
        EXPECT_EQ(f.state.BodyStart, 7);
        EXPECT_TRUE(f.ui.notices.empty());
    }
}

TEST(Background, ChosenColourIsStoredAndUsed) {
    Fixture f(page());
    f.ui.colors = {"#FF8000"};
    run(f.state, {"Вставка", "Фон", "Выбрать цвет"});
    EXPECT_EQ(f.state.settings.bgcolor, "#FF8000");
    EXPECT_EQ(f.editor.text(), page("<body bgcolor=\"#FF8000\">"));

    // Cancelled: the setting, the page and the snapshot stay as they were.
    SetUndoText(f.state, "older");
    run(f.state, {"Вставка", "Фон", "Выбрать цвет"});
    EXPECT_EQ(f.ui.colorDialogs, 2);
    EXPECT_EQ(f.state.settings.bgcolor, "#FF8000");
    EXPECT_EQ(f.editor.text(), page("<body bgcolor=\"#FF8000\">"));
    EXPECT_EQ(UndoSnapshotText(f.state).value_or(""), "older");
}

TEST(Background, ColourNeedsABodyTagAfterTheFirstCharacter) {
    const std::string documents[] = {
        "", W("Просто текст"),
        "<body bgcolor=\"#FFFFFF\">\r\n<p>x</p>",  // a tag at the very first character
        W("x<body bgcolor=\"#FFFFFF\"\r\nТекст"),  // never closed by a ">"
    };
    for (const std::string& d : documents) {
        Fixture f(d);
        run(f.state, {"Вставка", "Фон", "Серый"});
        EXPECT_EQ(f.editor.text(), d);
        EXPECT_FALSE(UndoSnapshotTaken(f.state));
    }
}

FileDialogResult chosenFile(std::string path) { return {true, std::move(path)}; }

TEST(Background, PictureReplacesOrAddsTheRule) {
    const std::string rule = "body {background-image:url(/pics/bg.gif)}\r\n";
    const struct {
        std::string before;
        std::string after;
    } cases[] = {
        // A rule from the conversion is replaced whole; its line break stays.
        {page("<body>", "body {background-image:url(/old/one.png)}\r\n"),
         page("<body>", rule + "\r\n")},
        {page("<body>", "BODY {color:red}\r\n"), page("<body>", rule + "\r\n")},
        // No rule: it becomes the stylesheet's last line.
        {page(), page("<body bgcolor=\"#FFFFFF\">", rule)},
        // A "body {" in the page's text is no rule of the stylesheet.
        {page("<body>", "", "body {x}"), page("<body>", rule, "body {x}")},
    };
    for (const auto& c : cases) {
        Fixture f(c.before);
        f.ui.files = {chosenFile("/pics/bg.gif")};
        run(f.state, {"Вставка", "Рисунок фона"});
        EXPECT_EQ(f.editor.text(), c.after);
        EXPECT_EQ(UndoSnapshotText(f.state).value_or(""), c.before);
        EXPECT_EQ(f.state.settings.bgimage, "/pics/bg.gif");
        ASSERT_EQ(f.ui.fileDialogs.size(), 1u);
        EXPECT_EQ(f.ui.fileDialogs[0].first, FileDialogMode::Open);
        EXPECT_EQ(f.ui.fileDialogs[0].second, "Файлы рисунков|*.gif;*.jpg;*.bmp;*.png");
    }
}

TEST(Background, PictureChosenTwiceKeepsOneRule) {
    Fixture f(page());
    f.ui.files = {chosenFile("/a b/(1).png"), chosenFile("/pics/Фон.jpg")};
    run(f.state, {"Вставка", "Рисунок фона"});
    // A blank and the brackets would end the url(...): they are encoded.
    EXPECT_EQ(f.editor.text(), page("<body bgcolor=\"#FFFFFF\">",
                                    "body {background-image:url(/a%20b/%281%29.png)}\r\n"));
    EXPECT_EQ(f.state.settings.bgimage, "/a%20b/%281%29.png");
    // The hidden entry of the "Фон" submenu runs the same command.
    run(f.state, {"Вставка", "Фон", "Рисунок фона"});
    // The path goes into the page and the settings as Windows-1251.
    const std::string path = W("/pics/Фон.jpg");
    EXPECT_EQ(f.state.settings.bgimage, path);
    EXPECT_EQ(f.editor.text(), page("<body bgcolor=\"#FFFFFF\">",
                                    "body {background-image:url(" + path + ")}\r\n\r\n"));
}

TEST(Background, PictureGuards) {
    // Cancelled, or several files chosen: nothing changes, no snapshot.
    for (const FileDialogResult& answer :
         {FileDialogResult{}, chosenFile("/pics/a.gif\r/pics/b.gif"), FileDialogResult{true, ""}}) {
        Fixture f(page());
        f.ui.files = {answer};
        run(f.state, {"Вставка", "Рисунок фона"});
        EXPECT_EQ(f.editor.text(), page());
        EXPECT_FALSE(UndoSnapshotTaken(f.state));
        EXPECT_EQ(f.state.settings.bgimage, "old.gif");
    }
    // No stylesheet end, or a rule never closed inside the stylesheet: the text stays, the
    // setting and the snapshot are taken.
    for (const std::string& d :
         {std::string("x<body>body {a}"), page("<body>", "body {background-image:url(x)\r\n")}) {
        Fixture f(d);
        f.ui.files = {chosenFile("/p.gif")};
        run(f.state, {"Вставка", "Рисунок фона"});
        EXPECT_EQ(f.editor.text(), d);
        EXPECT_TRUE(UndoSnapshotTaken(f.state));
        EXPECT_EQ(f.state.settings.bgimage, "/p.gif");
    }
}

// On a modern page the background is the stylesheet's body rule: the colour commands and the
// picture write their declaration there, and the rule's other declarations stay.
TEST(Background, ModernPageKeepsItInTheBodyRule) {
    const auto modern = [](std::string_view rule) {
        return "<!DOCTYPE html>\r\n<html lang=\"ru\">\r\n<head>\r\n<style>\r\np {color:#000}\r\n" +
               std::string(rule) +
               "</style>\r\n</head>\r\n<body>\r\n<p>А</p>\r\n</body>\r\n</html>";
    };
    const std::string rule = "body {max-width:40em;\r\n   background-color:#e0e0e0}\r\n";
    const struct {
        std::string before;
        std::initializer_list<std::string_view> item;
        std::string after;
    } rows[] = {
        {modern(rule),
         {"Вставка", "Фон", "Белый"},
         modern("body {max-width:40em;\r\n   background-color:#ffffff}\r\n")},
        {modern(rule),
         {"Вставка", "Фон", "Выбрать цвет"},
         modern("body {max-width:40em;\r\n   background-color:#00ff00}\r\n")},
        {modern(rule),
         {"Вставка", "Рисунок фона"},
         modern("body {background-image:url(/pics/bg.gif);max-width:40em;\r\n"
                "   background-color:#e0e0e0}\r\n")},
        {modern("tbody {color:red}\r\n"),
         {"Вставка", "Фон", "Серый"},
         modern("tbody {color:red}\r\nbody {background-color:#c0c0c0}\r\n")},
    };
    for (const auto& r : rows) {
        Fixture f(r.before);
        f.ui.files = {chosenFile("/pics/bg.gif")};
        f.ui.colors = {"#00ff00"};
        run(f.state, r.item);
        EXPECT_EQ(f.editor.text(), r.after) << *(r.item.end() - 1);
        EXPECT_EQ(UndoSnapshotText(f.state).value_or(""), r.before);
    }
}

}  // namespace
}  // namespace vantorel
