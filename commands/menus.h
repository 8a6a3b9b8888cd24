// SPDX-License-Identifier: GPL-2.0-or-later
// The two menu trees as data: caption, command, visibility. The shell builds its menus by
// walking these tables; a test can run every command of every menu without a window.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

struct ProgramState;

using Command = std::function<void(ProgramState&)>;

// Runs command as one step of the document's history: "Отменить шаг" takes back every change
// it made at once. Every menu entry and button runs through here.
void RunCommand(ProgramState& state, const Command& command);

struct MenuEntry {
    // RecentFiles: a submenu that the shell fills with the files last opened; choosing one
    // opens it as a file given from outside (OpenGivenFiles).
    enum class Kind { Action, Submenu, Separator, RecentFiles };
    Kind kind = Kind::Action;
    std::string caption;  // UTF-8; empty for a separator
    Command command;      // empty: the entry runs nothing
    bool visible = true;
    std::vector<MenuEntry> children;  // the entries of a submenu
    // The key sequence in Qt's portable form ("Ctrl+O"), or empty; "; " between keys that do
    // the same ("Ctrl+Shift+Z; Ctrl+Y"), the first the one shown.
    std::string shortcut;

    bool isSeparator() const { return kind == Kind::Separator; }
    bool isSubmenu() const { return kind == Kind::Submenu; }
    bool isRecentFiles() const { return kind == Kind::RecentFiles; }
};

// The menu bar, left to right; an entry of Kind::Action stands directly on the bar.
std::vector<MenuEntry> MainMenuTable();

// The editor's context menu, top to bottom.
std::vector<MenuEntry> ContextMenuTable();

// The number of files the recent-files submenu keeps.
inline constexpr size_t kRecentFilesKept = 10;
// The recent files after path was opened: path first, no name twice, at most kRecentFilesKept.
std::vector<std::string> WithRecentFile(std::vector<std::string> recent, const std::string& path);

// The commands of the three buttons of the main window.
struct ButtonCommands {
    Command textToHtml;  // "Text-->Html"
    Command htmlToText;  // "Html-->Text"
    Command browser;     // "Браузер"
};
ButtonCommands MainWindowButtonCommands();

// The entry reached by following captions from the top of a tree; nullptr when there is none.
const MenuEntry* FindMenuEntry(const std::vector<MenuEntry>& tree,
                               std::initializer_list<std::string_view> path);

}  // namespace vantorel
