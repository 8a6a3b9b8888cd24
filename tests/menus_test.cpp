// SPDX-License-Identifier: GPL-2.0-or-later
#include "commands/menus.h"

#include <gtest/gtest.h>

#include <functional>

#include "commands/program_state.h"
#include "convert/page_template.h"
#include "core/help_documents.h"
#include "core/text_buffer.h"
#include "tests/support/fake_ui.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

// Checks the menu tables as data and by running their commands with a temporary directory, a
// TextBuffer and a FakeUi in place of a window. The tests take an entry by walking the tree or by
// looking up its caption path, then call its command with a ProgramState built over that buffer
// and fake. Results are read back from the buffer, the fake and the state, so these must outlive
// the call. This walk goes depth first, joins captions as in "Файл > Сохранить", and visits an
// entry's own command after its children.
void forEachCommand(const std::vector<MenuEntry>& tree, const std::string& path,
                    const std::function<void(const std::string&, const MenuEntry&)>& visit) {
    for (const MenuEntry& e : tree) {
        const std::string here = path.empty() ? e.caption : path + " > " + e.caption;
        if (e.isSubmenu()) forEachCommand(e.children, here, visit);
        if (e.command) visit(here, e);
    }
}

// Every command of both menus and the three buttons runs without a window on an empty
// document, a plain text and a page, with every dialog cancelled, and leaves the program
// state sound.
TEST(Menus, EveryCommandRunsWithoutAWindow) {
    const std::string documents[] = {
        "",
        W("Глава\r\n\r\nПервый абзац.\r\n"),
        W("x<HTML><HEAD></HEAD><body bgcolor=\"#FFFFFF\">\r\n<p>Абзац</p>\r\n</body></html>"),
    };
    std::vector<std::pair<std::string, Command>> commands;
    for (const auto& tree : {MainMenuTable(), ContextMenuTable()})
        forEachCommand(tree, "", [&](const std::string& path, const MenuEntry& e) {
            // The entry is const, so its command is copied, and the list stays valid after the two
            // tables are gone at the end of the loop.
            commands.emplace_back(path, e.command);
        });
    const ButtonCommands buttons = MainWindowButtonCommands();
    commands.emplace_back("Text-->Html", buttons.textToHtml);
    commands.emplace_back("Html-->Text", buttons.htmlToText);
    commands.emplace_back("Браузер", buttons.browser);
    // Keeps the loop below from passing with next to nothing to run: three commands come from the
    // buttons, so the trees must give at least twelve.
    EXPECT_GE(commands.size(), 15u);

    for (const auto& [path, command] : commands) {
        for (const std::string& document : documents) {
            // Directory, editor, fake and state are made anew for each pair, so no command sees
            // what an earlier one changed.
            test::TempDir dir;
            TextBuffer editor(document);
            test::FakeUi ui;
            ProgramState state(editor, ui, Locations::ForProgramDir(dir.path()));
            state.pageTemplate = BuildPageTemplate();
            // The selection starts mid-text: the plain text has 24 characters in Windows-1251, so
            // it starts at 12 and covers "вы" of "Первый". For the empty document the start is 0
            // and the two characters asked for do not exist.
            editor.setSelectionStart(editor.textLength() / 2);
            editor.setSelectionLength(2);
            // The walk collects only entries that have a command, so this matters for the three
            // button commands, which were added unchecked.
            ASSERT_TRUE(command) << path;
            command(state);
            // A command that shortens the text must not leave a selection reaching past its new
            // end.
            EXPECT_LE(editor.selectionStart() + editor.selectionLength(), editor.textLength())
                << path;
            EXPECT_LE(ui.notices.size(), 1u) << path;
        }
    }
}

// The entries of both trees that run nothing are the hidden ones the menus keep without a
// command; every other entry that is not a submenu, a separator or the recent files runs one.
TEST(Menus, OnlyHiddenEntriesRunNothing) {
    std::vector<std::string> idle;
    // The lambda calls itself, so it needs a variable with a written-out type; auto could not be
    // used inside its own initializer.
    const std::function<void(const std::vector<MenuEntry>&, const std::string&)> walk =
        [&](const std::vector<MenuEntry>& tree, const std::string& path) {
            for (const MenuEntry& e : tree) {
                const std::string here = path.empty() ? e.caption : path + " > " + e.caption;
                if (e.isSubmenu()) walk(e.children, here);
                if (e.kind != MenuEntry::Kind::Action || e.command) continue;
                idle.push_back(here);
                EXPECT_FALSE(e.visible) << here << " is shown and runs nothing";
            }
        };
    walk(MainMenuTable(), "");
    walk(ContextMenuTable(), "");
    // The order counts: main menu first, then context menu, each depth first. In the first path
    // the caption is a single space after " > ". A new entry without a command fails here even if
    // it is hidden.
    EXPECT_EQ(idle, (std::vector<std::string>{"Редактор >  ", "Вставка > Ссылка > FTP-адрес",
                                              "Вставка > Ссылка > 2х4", "Вставка > Ссылка > 3х4",
                                              "Вставка > Ссылка > 4х4", "Вставка > Ссылка > Другая",
                                              "Обработка"}));
}

// "Установки" and the three "Справка" entries carry their own commands: the settings dialog
// runs on the program's settings, and each help entry shows its own document.
TEST(Menus, SettingsAndHelpEntriesRunTheirCommands) {
    test::TempDir dir;
    TextBuffer editor;
    test::FakeUi ui;
    ProgramState state(editor, ui, Locations::ForProgramDir(dir.path()));
    // The temporary directory becomes the only place to look for help, so each document is missing
    // until the test writes it.
    state.locations.helpDirs = {dir.path()};
    // FindMenuEntry returns a pointer, not a copy, so the table is held in a local for as long as
    // its entries are used.
    const auto main = MainMenuTable();

    ui.settingsDialog = [](ConversionSettings& s) { s.fontsize = "14"; };
    const MenuEntry* settings = FindMenuEntry(main, {"Установки"});
    ASSERT_TRUE(settings && settings->command);
    settings->command(state);
    EXPECT_EQ(ui.settingsDialogs, 1);
    EXPECT_EQ(state.settings.fontsize, "14");

    const struct {
        const char* caption;
        const char* file;
    } help[] = {{"О программе", "about.rtf"},
                {"Работа с программой", "helpfor.rtf"},
                {"Кратко об Html", "abouthtml.rtf"}};
    for (const auto& row : help) {
        const MenuEntry* entry = FindMenuEntry(main, {"Справка", row.caption});
        ASSERT_TRUE(entry && entry->command) << row.caption;
        // Without this the second row would also count the notice left by the first, and the check
        // for exactly one would fail.
        ui.notices.clear();
        entry->command(state);
        ASSERT_EQ(ui.notices.size(), 1u) << row.caption;
        EXPECT_EQ(ui.notices[0], MissingHelpDocumentMessage(row.file));
        // The document itself, once it is there.
        test::WriteBytes(dir.path() / row.file, std::string("{\\rtf1 ") + row.file + "}");
        // The same entry runs again on the same state, so an earlier miss must not be remembered.
        entry->command(state);
        ASSERT_FALSE(ui.helpDocuments.empty());
        ASSERT_EQ(ui.helpDocuments.back().paragraphs.size(), 1u);
        EXPECT_EQ(ui.helpDocuments.back().paragraphs[0].text(), row.file);
    }
    // One document per row: the runs that found no file must add none.
    EXPECT_EQ(ui.helpDocuments.size(), 3u);
}

TEST(Menus, ACaptionLeadsToItsEntry) {
    const auto main = MainMenuTable();
    const MenuEntry* save = FindMenuEntry(main, {"Файл", "Сохранить"});
    ASSERT_NE(save, nullptr);
    EXPECT_TRUE(save->command);
    const MenuEntry* settings = FindMenuEntry(main, {"Установки"});
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->isSubmenu());
    EXPECT_EQ(FindMenuEntry(main, {"Файл", "Нет такого"}), nullptr);
    // "Установки" has no children, so a path going below it gives null, just like an unknown
    // caption.
    EXPECT_EQ(FindMenuEntry(main, {"Установки", "Глубже"}), nullptr);
    // Lookup does not skip hidden entries.
    const MenuEntry* hiddenPicture = FindMenuEntry(main, {"Вставка", "Фон", "Рисунок фона"});
    ASSERT_NE(hiddenPicture, nullptr);
    EXPECT_FALSE(hiddenPicture->visible);
}

// The keys the menus show; the program's "Отменить" has none: Ctrl+Z is a step back.
TEST(Menus, ShortcutsOfTheFileAndEditorEntries) {
    const auto main = MainMenuTable();
    // An initializer_list only refers to its array. Braces written in place keep those arrays
    // alive as long as rows; copying a row elsewhere would not.
    const struct {
        std::initializer_list<std::string_view> path;
        const char* keys;
    } rows[] = {
        {{"Файл", "Открыть файл HTML"}, "Ctrl+O"},
        {{"Файл", "Сохранить"}, "Ctrl+S"},
        {{"Файл", "Сохранить как..."}, "Ctrl+Shift+S"},
        {{"Редактор", "Просмотр"}, "F5"},
        {{"Редактор", "Отменить"}, ""},
        {{"Редактор", "Отменить шаг"}, "Ctrl+Z"},
        {{"Редактор", "Повторить"}, "Ctrl+Shift+Z; Ctrl+Y"},
        {{"Файл", "Открыть текстовый файл"}, ""},
    };
    for (const auto& row : rows) {
        const MenuEntry* e = FindMenuEntry(main, row.path);
        ASSERT_NE(e, nullptr) << row.keys;
        EXPECT_EQ(e->shortcut, row.keys);
    }
    const MenuEntry* recent = FindMenuEntry(main, {"Файл", "Недавние файлы"});
    ASSERT_NE(recent, nullptr);
    EXPECT_TRUE(recent->isRecentFiles());
}

// The code-page entries and "Открыть текстовый файл" reach their commands: each recodes
// the letter "А" from its own code page, and a UTF-8 text file opens as Windows-1251.
TEST(Menus, CodePageAndTextFileEntriesRunTheirCommands) {
    const auto main = MainMenuTable();
    // "А" is 0xC0 in Windows-1251, which none of these bytes is, so a command that leaves the text
    // alone fails. The "x" before it is ASCII and must come through unchanged.
    const struct {
        const char* caption;
        char letterA;
    } rows[] = {{"DOS-->Windows-1251", '\x80'},
                {"KOI-->Windows-1251", '\xE1'},
                {"MAC-->Windows-1251", '\x80'},
                {"ISO-->Windows-1251", '\xB0'}};
    for (const auto& row : rows) {
        const MenuEntry* entry = FindMenuEntry(main, {"Кодировка", row.caption});
        ASSERT_TRUE(entry && entry->command) << row.caption;
        test::TempDir dir;
        TextBuffer editor(std::string("x") + row.letterA + "\r\n");
        test::FakeUi ui;
        ProgramState state(editor, ui, Locations::ForProgramDir(dir.path()));
        entry->command(state);
        EXPECT_EQ(editor.text(), W("xА\r\n")) << row.caption;
    }

    const MenuEntry* open = FindMenuEntry(main, {"Файл", "Открыть текстовый файл"});
    ASSERT_TRUE(open && open->command);
    test::TempDir dir;
    test::WriteBytes(dir / "глава.txt", "Жил-был кот.\n");
    TextBuffer editor("old");
    test::FakeUi ui;
    // The fake's file choice has to be queued before the command asks for it.
    ui.files.push_back({true, (dir / "глава.txt").string()});
    ProgramState state(editor, ui, Locations::ForProgramDir(dir.path()));
    open->command(state);
    // Three things show here: "old" is replaced, the letters are recoded, and the file's bare "\n"
    // becomes "\r\n".
    EXPECT_EQ(editor.text(), W("Жил-был кот.\r\n"));
}

}  // namespace
}  // namespace vantorel
