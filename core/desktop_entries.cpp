// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/desktop_entries.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

#include "core/files.h"

namespace vantorel {
namespace {

// Turns a desktop file id and a page into the command that shows the page in a web browser, by the
// XDG desktop entry format. WebBrowserCommand drives the rest: it finds the file in the
// application folders, parses its main group, builds arguments from the Exec line and looks the
// program up in PATH. The Exec value passes through three steps in a fixed order: Unescaped undoes
// string escapes, ExecWords splits and unquotes, and ExpandWord fills in field codes. An empty
// optional or empty path means that nothing usable was found, and no state is kept between calls.
std::string Variable(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// Returns a view into the caller's characters, not a copy; text of blanks alone gives an empty
// view.
std::string_view Trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// A string value with its escapes undone; a backslash before any other character stays, so
// that the Exec line's own quoting (\" \$ \`) reaches the next step.
std::string Unescaped(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[i + 1]) {
            case 's':
                out += ' ';
                break;
            case 'n':
                out += '\n';
                break;
            case 't':
                out += '\t';
                break;
            case 'r':
                out += '\r';
                break;
            case '\\':
                out += '\\';
                break;
            // Only the backslash is consumed here, so the next turn of the loop copies the
            // character after it.
            default:
                out += value[i];
                continue;
        }
        ++i;
    }
    return out;
}

// The first value of a repeated key wins. Every new key is noted in seen, also those that set no
// field, such as "Name[de]". The views in seen point into the text being parsed, which must
// outlive them. The two flags are set only by the exact word "true".
void StoreKey(DesktopEntry& entry, std::string_view key, std::string_view value,
              std::vector<std::string_view>& seen) {
    for (std::string_view s : seen)
        if (s == key) return;
    seen.push_back(key);
    if (key == "Type")
        entry.type = Unescaped(value);
    else if (key == "Name")
        entry.name = Unescaped(value);
    else if (key == "Icon")
        entry.icon = Unescaped(value);
    else if (key == "Exec")
        entry.exec = Unescaped(value);
    else if (key == "TryExec")
        entry.tryExec = Unescaped(value);
    else if (key == "Path")
        entry.path = Unescaped(value);
    else if (key == "Hidden")
        entry.hidden = value == "true";
    else if (key == "Terminal")
        entry.terminal = value == "true";
}

// The words of an Exec line with their double quotes undone (inside quotes, a backslash makes
// the next " ` $ or \ literal); nothing for an unclosed quote. Characters the format wants
// quoted are taken as they stand outside quotes too: no shell ever sees them.
std::optional<std::vector<std::string>> ExecWords(std::string_view exec) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size() &&
                       std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
                word += exec[++i];
            } else {
                word += c;
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
            // The test is inWord, not whether word is empty, so that a quoted empty string ("")
            // still counts as an argument.
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            // A quote does not end a word: a"b c"d is the single word "ab cd".
            inWord = true;
            if (c == '"')
                quoted = true;
            else
                word += c;
        }
    }
    if (quoted) return std::nullopt;
    if (inWord) words.push_back(std::move(word));
    return words;
}

// Expands the field codes of one word into arguments; false for a code the format does not
// have or one that may not stand inside a word.
bool ExpandWord(const std::string& word, const DesktopEntry& entry, const PageToOpen& page,
                std::string_view location, std::vector<std::string>& arguments, bool& pageGiven) {
    // These two codes are accepted only as a whole word; inside a longer one they reach the
    // default case below and the line is refused. There is one page, so the list they stand for
    // has one item.
    if (word == "%F" || word == "%U") {
        arguments.push_back(word == "%F" ? page.path : page.url);
        pageGiven = true;
        return true;
    }
    // Becomes two arguments, or none when the entry has no icon.
    if (word == "%i") {
        if (!entry.icon.empty()) arguments.insert(arguments.end(), {"--icon", entry.icon});
        return true;
    }
    std::string out;
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            out += word[i];
            continue;
        }
        // A lone "%" at the end of a word is an error. The increment also moves on to the code
        // letter that the switch reads.
        if (++i == word.size()) return false;
        switch (word[i]) {
            case '%':
                out += '%';
                break;
            case 'f':
            case 'u':
                out += word[i] == 'f' ? page.path : page.url;
                pageGiven = true;
                break;
            case 'c':
                out += entry.name;
                break;
            case 'k':
                out += location;
                break;
            // These codes are accepted but expand to nothing.
            case 'd':
            case 'D':
            case 'n':
            case 'N':
            case 'v':
            case 'm':
                break;
            default:
                return false;
        }
    }
    // A word that expanded to nothing, such as "%d", is dropped, while a word that was empty from
    // the start ("") is passed on as an empty argument.
    if (!out.empty() || word.empty()) arguments.push_back(std::move(out));
    return true;
}

// The test for a regular file is needed because access with X_OK also succeeds on a directory that
// may be searched. With the error code, a missing file gives false instead of an exception.
bool IsExecutableFile(const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec) && ::access(file.c_str(), X_OK) == 0;
}

// The file of id under folder, looking into a subfolder for each "-" of id.
std::filesystem::path FindUnder(const std::filesystem::path& folder, std::string_view id) {
    std::error_code ec;
    const std::filesystem::path direct = folder / id;
    if (std::filesystem::is_regular_file(direct, ec)) return direct;
    // For "a-b-c.desktop" this tries a/b-c.desktop, then a/b/c.desktop through the recursion, then
    // a-b/c.desktop. Each recursion gets a shorter id, so it ends.
    for (size_t dash = id.find('-'); dash != std::string_view::npos;
         dash = id.find('-', dash + 1)) {
        // An empty folder name would only lead back to folder itself.
        if (dash == 0) continue;
        const std::filesystem::path sub = folder / id.substr(0, dash);
        if (!std::filesystem::is_directory(sub, ec)) continue;
        if (auto found = FindUnder(sub, id.substr(dash + 1)); !found.empty()) return found;
    }
    return {};
}

bool IsOwnProgram(const std::filesystem::path& program, const std::filesystem::path& named,
                  const std::filesystem::path& ownProgram) {
    if (named.filename() == kOwnProgramName || program.filename() == kOwnProgramName) return true;
    std::error_code ec;
    // Compares the files themselves, so a link to this program under another name is recognized
    // too. A failed comparison counts as a different program.
    return !ownProgram.empty() && std::filesystem::equivalent(program, ownProgram, ec);
}

}  // namespace

// An unset variable and an empty one both arrive as an empty string, so later steps need one test
// for the two.
DesktopEnvironment DesktopEnvironment::FromProcess() {
    return {Variable("HOME"), Variable("XDG_DATA_HOME"), Variable("XDG_DATA_DIRS"),
            Variable("PATH")};
}

// Gives nothing only when the "[Desktop Entry]" group is missing; an empty group gives an entry
// with its default values.
std::optional<DesktopEntry> ReadDesktopEntry(std::string_view text) {
    DesktopEntry entry;
    bool found = false;
    bool inGroup = false;
    std::vector<std::string_view> seen;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // The last line may lack a newline: end is then npos, and emptying text ends the loop.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            // Only the first such group is read; a second one with the same name is skipped like
            // any other group.
            inGroup = line == "[Desktop Entry]" && !found;
            found = found || inGroup;
            continue;
        }
        // The first "=" divides key from value, so a value may itself contain "=".
        const size_t equals = line.find('=');
        if (!inGroup || equals == std::string_view::npos) continue;
        StoreKey(entry, Trimmed(line.substr(0, equals)), Trimmed(line.substr(equals + 1)), seen);
    }
    if (!found) return std::nullopt;
    return entry;
}

// Splitting comes before expansion, so a page path with spaces or quotes stays one argument. With
// the page's url U, the line viewer --new "%u" gives viewer, --new and U.
std::optional<std::vector<std::string>> ExecArguments(const DesktopEntry& entry,
                                                      const PageToOpen& page,
                                                      std::string_view location) {
    const auto words = ExecWords(entry.exec);
    if (!words || words->empty()) return std::nullopt;
    // The program is named as it is: a field code in its place would make the page, or the
    // next word, the program to run.
    const std::string& program = words->front();
    // Steps over "%%" two characters at a time: "a%%b" passes and later becomes "a%b", while "a%b"
    // is refused.
    for (size_t percent = program.find('%'); percent != std::string::npos;
         percent = program.find('%', percent + 2))
        if (percent + 1 == program.size() || program[percent + 1] != '%') return std::nullopt;
    std::vector<std::string> arguments;
    bool pageGiven = false;
    for (const std::string& word : *words)
        if (!ExpandWord(word, entry, page, location, arguments, pageGiven)) return std::nullopt;
    // The program must have a name, and one without "=".
    if (arguments.empty() || arguments.front().empty() ||
        arguments.front().find('=') != std::string::npos)
        return std::nullopt;
    // A program that names no place for the file still gets it: a browser shows the page
    // given as its last argument.
    if (!pageGiven) arguments.push_back(page.path);
    return arguments;
}

// The order is the order of precedence: the user's own folder first, then the system ones as
// listed.
std::vector<std::filesystem::path> ApplicationFolders(const DesktopEnvironment& environment) {
    std::vector<std::filesystem::path> folders;
    const std::filesystem::path dataHome = environment.dataHome;
    const std::filesystem::path home = environment.home;
    // Relative paths are ignored, so a relative data home falls back to the one under the home
    // folder. With neither absolute, only the system folders remain.
    if (dataHome.is_absolute())
        folders.push_back(dataHome / "applications");
    else if (home.is_absolute())
        folders.push_back(home / ".local/share/applications");
    std::string_view dirs = environment.dataDirs;
    if (dirs.empty()) dirs = "/usr/local/share/:/usr/share/";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        const std::filesystem::path dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        if (dir.is_absolute()) folders.push_back(dir / "applications");
    }
    return folders;
}

// The id must have something before ".desktop" and no slash.
std::filesystem::path FindDesktopFile(std::string_view id,
                                      const std::vector<std::filesystem::path>& folders) {
    constexpr std::string_view kSuffix = ".desktop";
    if (id.size() <= kSuffix.size() || !id.ends_with(kSuffix) ||
        id.find('/') != std::string_view::npos)
        return {};
    // One folder is searched with its subfolders before the next, so a user's file hides a system
    // file with the same id.
    for (const std::filesystem::path& folder : folders)
        if (auto found = FindUnder(folder, id); !found.empty()) return found;
    return {};
}

// Returns the first match in the order of pathVariable, or an empty path.
std::filesystem::path FindProgram(std::string_view name, std::string_view pathVariable) {
    if (name.empty()) return {};
    // A name with a slash is taken as a path and not looked for in pathVariable.
    if (name.find('/') != std::string_view::npos)
        return IsExecutableFile(name) ? std::filesystem::path(name) : std::filesystem::path();
    while (!pathVariable.empty()) {
        const size_t colon = pathVariable.find(':');
        const std::string_view dir = pathVariable.substr(0, colon);
        pathVariable =
            colon == std::string_view::npos ? std::string_view() : pathVariable.substr(colon + 1);
        if (dir.empty()) continue;
        const std::filesystem::path candidate = std::filesystem::path(dir) / name;
        if (IsExecutableFile(candidate)) return candidate;
    }
    return {};
}

// Each failed step gives nothing; the search does not go on to a file of the same id in a later
// folder. A hidden entry thus also disables the system entry that it covers.
std::optional<ProgramCommand> WebBrowserCommand(std::string_view id, const PageToOpen& page,
                                                const DesktopEnvironment& environment,
                                                const std::filesystem::path& ownProgram) {
    if (id.empty() || id == kOwnDesktopId) return std::nullopt;
    const std::filesystem::path file = FindDesktopFile(id, ApplicationFolders(environment));
    if (file.empty()) return std::nullopt;
    const ReadResult read = ReadFileBytes(file);
    if (!read.ok()) return std::nullopt;
    const auto entry = ReadDesktopEntry(read.bytes);
    // A browser that needs a terminal cannot be shown from a window without one.
    if (!entry || entry->hidden || entry->type != "Application" || entry->terminal)
        return std::nullopt;
    // TryExec is only a test of whether the program is installed; the command to run still comes
    // from Exec.
    if (!entry->tryExec.empty() && FindProgram(entry->tryExec, environment.path).empty())
        return std::nullopt;
    auto arguments = ExecArguments(*entry, page, file.string());
    if (!arguments) return std::nullopt;
    // Copied out now, because the first argument is erased below.
    const std::filesystem::path named = arguments->front();
    const std::filesystem::path program = FindProgram(arguments->front(), environment.path);
    if (program.empty() || IsOwnProgram(program, named, ownProgram)) return std::nullopt;
    // The command carries the resolved program separately, so the list must hold only what follows
    // its name.
    arguments->erase(arguments->begin());
    return ProgramCommand{program, std::move(*arguments), entry->path};
}

}  // namespace vantorel
