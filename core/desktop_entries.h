// SPDX-License-Identifier: GPL-2.0-or-later
// Desktop entries (the freedesktop.org .desktop files): finding one by its desktop file id in
// the XDG data folders, reading its [Desktop Entry] group, and turning its Exec line into a
// program and a list of arguments that open one page. Nothing here goes through a shell: the
// shell of the program starts the result as it is, argument by argument.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantorel {

// The desktop file id the program is installed under, and its executable's name.
inline constexpr std::string_view kOwnDesktopId = "vantorel.desktop";
inline constexpr std::string_view kOwnProgramName = "vantorel";

// The environment variables that decide where desktop entries and programs are looked up;
// empty when unset.
struct DesktopEnvironment {
    std::string home;      // HOME
    std::string dataHome;  // XDG_DATA_HOME
    std::string dataDirs;  // XDG_DATA_DIRS
    std::string path;      // PATH

    static DesktopEnvironment FromProcess();
};

// The keys of a [Desktop Entry] group this program uses, string escapes (\s \n \t \r \\)
// undone; Name is the untranslated one.
struct DesktopEntry {
    std::string type;
    std::string name;
    std::string icon;
    std::string exec;
    std::string tryExec;
    std::string path;  // the working folder of the program, empty for none
    bool hidden = false;
    bool terminal = false;
};

// The [Desktop Entry] group of the text of a desktop file; nothing when there is none. A key
// given twice keeps its first value; translated keys (Name[ru]) and other groups are skipped.
std::optional<DesktopEntry> ReadDesktopEntry(std::string_view text);

// The page an Exec line is to open, as a local path and as a file:// URL.
struct PageToOpen {
    std::string path;
    std::string url;
};

// The words of entry's Exec line, its quoting undone, then its field codes expanded: %f and
// %F give page's path, %u and %U its URL, %i "--icon" and the icon (nothing without one), %c
// the name, %k location (the desktop file), %% a percent sign, and the deprecated codes %d %D
// %n %N %v %m nothing. Every expansion stays one argument, whatever it holds; a word that
// held only codes that gave nothing is dropped. An Exec line with no code for the page gets
// its path as the last argument. Nothing when the line is not a valid command line: no
// program, an unclosed quote, an unknown code or a lone "%", %F %U or %i inside a word, or an
// "=" in the program's name.
std::optional<std::vector<std::string>> ExecArguments(const DesktopEntry& entry,
                                                      const PageToOpen& page,
                                                      std::string_view location);

// The folders that hold desktop entries, the one that takes precedence first:
// $XDG_DATA_HOME/applications ($HOME/.local/share/applications when unset), then the
// applications folder of each of $XDG_DATA_DIRS (/usr/local/share:/usr/share when unset). A
// folder that is not an absolute path is skipped.
std::vector<std::filesystem::path> ApplicationFolders(const DesktopEnvironment& environment);

// The file of the desktop file id in the first of folders that holds it; an id "a-b.desktop"
// is also the file "a/b.desktop" of a subfolder. Empty when none holds it, or when id is not
// the name of a .desktop file.
std::filesystem::path FindDesktopFile(std::string_view id,
                                      const std::vector<std::filesystem::path>& folders);

// The executable file a program name starts: a name with a "/" as it is, a bare name looked up
// in the folders of pathVariable (colon-separated, empty parts skipped). Empty when there is
// no such executable regular file.
std::filesystem::path FindProgram(std::string_view name, std::string_view pathVariable);

// A program to start with its arguments, in workingDir when that is not empty.
struct ProgramCommand {
    std::filesystem::path program;
    std::vector<std::string> arguments;
    std::filesystem::path workingDir;
};

// The command that opens page in the web browser whose desktop file id is id (what
// `xdg-settings get default-web-browser` answers). Nothing when id names no browser to start:
// an empty id, no entry of that id, one Hidden (deleted by the user), not an application, one
// that needs a terminal, an invalid Exec line, a program (or TryExec) that is not installed,
// or this program itself: its own desktop file id, a program called "vantorel", or
// ownProgram.
std::optional<ProgramCommand> WebBrowserCommand(std::string_view id, const PageToOpen& page,
                                                const DesktopEnvironment& environment,
                                                const std::filesystem::path& ownProgram);

}  // namespace vantorel
