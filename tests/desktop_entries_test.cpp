// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/desktop_entries.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using Arguments = std::optional<std::vector<std::string>>;

// A preview file with a space and Cyrillic in its folder, so that splitting an expansion
// shows.
const PageToOpen kPage{"/home/u/Мои страницы/mytempfile.htm",
                       "file:///home/u/%D0%9C%D0%BE%D0%B8%20%D1%81%D1%82%D1%80%D0%B0%D0%BD%D0%B8"
                       "%D1%86%D1%8B/mytempfile.htm"};

// Rows with nullopt are lines that give no command: blank ones, an unclosed quote, an unknown code
// or a lone % at the end, %F, %U or %i inside a longer word, and a first word that is empty, an
// assignment or a field code.
TEST(DesktopEntries, ExecLinesBecomeArguments) {
    const std::string P = kPage.path, U = kPage.url;
    struct Row {
        const char* exec;
        Arguments expected;
        // Empty by default, so one Exec line can be tried both ways: "run %i %u" gives --icon and
        // the name as two arguments when there is an icon, and drops %i when there is none.
        const char* icon = "";
    };
    // Inside double quotes a backslash disappears only before a quote, a dollar sign, a backslash
    // or a backtick. The row that ends in \n inside its quotes keeps both of those characters.
    const Row rows[] = {
        {"firefox %u", {{"firefox", U}}},
        {"chromium %U", {{"chromium", U}}},
        {"viewer %f", {{"viewer", P}}},
        {"viewer %F", {{"viewer", P}}},
        // No place named for the file: it comes last.
        {"browser --new-window", {{"browser", "--new-window", P}}},
        {"run --file=%f", {{"run", "--file=" + P}}},
        {"run\t  %u  ", {{"run", U}}},
        {"\"/opt/My Browser/run\" --new-window %u", {{"/opt/My Browser/run", "--new-window", U}}},
        {R"(run "say \"hi\" \$HOME \\ \`x\` \n" %u)", {{"run", R"(say "hi" $HOME \ `x` \n)", U}}},
        {R"(run "" %u)", {{"run", "", U}}},
        {R"(run a"b c"d %u)", {{"run", "ab cd", U}}},
        // What a shell would read as commands is only text here.
        {"run $(rm -rf ~) ; echo '%u' | cat",
         {{"run", "$(rm", "-rf", "~)", ";", "echo", "'" + U + "'", "|", "cat"}}},
        {"run 100%% %u", {{"run", "100%", U}}},
        {"run --title=%c %k %u", {{"run", "--title=Web Browser", "/apps/web.desktop", U}}},
        {"run %i %u", {{"run", "--icon", "web-browser", U}}, "web-browser"},
        {"run %i %u", {{"run", U}}},
        {"run %d %D %n %N %v %m %u", {{"run", U}}},
        {"run x%dy %u", {{"run", "xy", U}}},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"run \"open %u", std::nullopt},
        {"run %x", std::nullopt},
        {"run 100%", std::nullopt},
        {"run --files=%F", std::nullopt},
        {"run a%Ub", std::nullopt},
        {"run --%i", std::nullopt},
        {"A=1 run %u", std::nullopt},
        {"\"\" %u", std::nullopt},
        {"%d %u", std::nullopt},
        {"%u", std::nullopt},
        {"we%%b %u", {{"we%b", U}}},
    };
    for (const Row& row : rows) {
        DesktopEntry entry;
        entry.name = "Web Browser";
        entry.icon = row.icon;
        entry.exec = row.exec;
        // The last argument is the entry's own path, which %k gives, while %c gives the name.
        // "--title=%c" must stay one argument although "Web Browser" has a space, so splitting has
        // to come before expansion.
        EXPECT_EQ(ExecArguments(entry, kPage, "/apps/web.desktop"), row.expected) << row.exec;
    }
}

// The folder is itself called "%u %f". A second pass over the expanded line would put the URL into
// the middle of the path, and splitting after expansion would break the path at its space.
TEST(DesktopEntries, ExpansionsAreNotExpandedAgain) {
    const PageToOpen page{"/tmp/%u %f/page.htm", "file:///tmp/%25u%20%25f/page.htm"};
    DesktopEntry entry;
    entry.exec = "run %f %u";
    EXPECT_EQ(ExecArguments(entry, page, ""), Arguments({{"run", page.path, page.url}}));
}

// Only keys between the first [Desktop Entry] header and the next header count. Keys before it, in
// other groups or in a later group of the same name are passed over, and of a repeated key the
// first value stays.
TEST(DesktopEntries, TheDesktopEntryGroupIsRead) {
    struct Row {
        const char* what;
        const char* text;
        // An empty string is another case: the group was found but gave no Exec.
        const char* exec;  // nullptr: no entry at all
        const char* name = "";
        bool hidden = false;
        bool terminal = false;
    };
    const Row rows[] = {
        {"a typical entry",
         "# made by hand\n\n[Desktop Entry]\nName[ru]=Браузер\nName = Web\nType=Application\n"
         "Exec=web %u\nTerminal=false\n\n[Desktop Action private]\nExec=web --private %u\n",
         "web %u", "Web"},
        {"string escapes, and the quoting's own left for later",
         "[Desktop Entry]\nExec=run\\sa\\tb\\\\c \"\\$x\"\\n\n", "run a\tb\\c \"\\$x\"\n"},
        {"CR LF lines, flags", "[Desktop Entry]\r\nExec=web\r\nHidden=true\r\nTerminal=true\r\n",
         "web", "", true, true},
        {"the first of a key given twice", "[Desktop Entry]\nExec=first\nExec=second\n", "first"},
        {"keys outside the group", "Exec=before\n[Other]\nExec=other\n[Desktop Entry]\nName=N\n",
         "", "N"},
        {"a second group of the same name", "[Desktop Entry]\n[X]\n[Desktop Entry]\nExec=late\n",
         ""},
        {"flags only for true", "[Desktop Entry]\nExec=web\nHidden=True\nTerminal=1\n", "web"},
        {"no entry group", "[Desktop Action x]\nExec=web\n", nullptr},
        {"empty", "", nullptr},
    };
    for (const Row& row : rows) {
        const auto entry = ReadDesktopEntry(row.text);
        // Must be an ASSERT: if an entry came where none is expected, the checks below would
        // compare its strings with a null pointer.
        ASSERT_EQ(entry.has_value(), row.exec != nullptr) << row.what;
        if (!entry) continue;
        EXPECT_EQ(entry->exec, row.exec) << row.what;
        EXPECT_EQ(entry->name, row.name) << row.what;
        EXPECT_EQ(entry->hidden, row.hidden) << row.what;
        EXPECT_EQ(entry->terminal, row.terminal) << row.what;
    }
    // Reading passes Type=Link on without judging it. Refusing what is not an application is left
    // to WebBrowserCommand, as the "not an application" row further down shows.
    const auto typical =
        ReadDesktopEntry("[Desktop Entry]\nType=Link\nIcon=web\nTryExec=webcheck\nPath=/srv/web\n");
    ASSERT_TRUE(typical);
    EXPECT_EQ(typical->type, "Link");
    EXPECT_EQ(typical->icon, "web");
    EXPECT_EQ(typical->tryExec, "webcheck");
    EXPECT_EQ(typical->path, "/srv/web");
}

// The order of the result matters as much as its content: the user's folder comes before the
// system's, which is what lets a user's entry win over a system entry with the same id.
TEST(DesktopEntries, ApplicationFoldersFollowTheXdgVariables) {
    using Folders = std::vector<std::filesystem::path>;
    struct Row {
        DesktopEnvironment environment;
        Folders expected;
    };
    // With nothing set, the folders come from the home folder and the two standard system ones.
    // From "/a:relative::/b/" only /a and /b remain, as relative and empty parts are dropped. In
    // the last row the data folder is relative and there is no home, so no user folder is listed.
    const Row rows[] = {
        {{"/h", "", "", ""},
         {"/h/.local/share/applications", "/usr/local/share/applications",
          "/usr/share/applications"}},
        {{"/h", "/d", "/a:relative::/b/", ""},
         {"/d/applications", "/a/applications", "/b/applications"}},
        {{"", "data", "/a", ""}, {"/a/applications"}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(ApplicationFolders(row.environment), row.expected) << row.environment.dataDirs;
}

// A desktop of its own under root: the user's entries (H), the system's (S), and the
// programs in bin, where PATH looks after a folder "none".
TEST(DesktopEntries, TheWebBrowserIsStartedFromItsEntryAndNeverThisProgram) {
    const std::string H = "data/applications/", S = "system/applications/";
    const std::string kBrowser = "[Desktop Entry]\nType=Application\nExec=browser %u\n";
    // Has no Exec, so that a row can append its own Exec, TryExec, Path or flags to the same
    // group.
    const std::string kApp = "[Desktop Entry]\nType=Application\n";
    struct Row {
        const char* what;
        std::string id;
        std::vector<std::pair<std::string, std::string>> files;  // under root; @ROOT@ replaced
        std::vector<std::string> expected;  // program under root, then arguments; empty: none
        std::string workingDir = "";
    };
    const std::string U = kPage.url;
    // Refused rows mostly hold a file that a careless lookup would find: ".desktop" for the empty
    // id, and an id with "../" that leads back to an existing entry. With Hidden=true in the
    // user's file, the search must end there and not go on to the system's entry. In
    // "kde4-web.desktop" the dash stands for the subfolder.
    const std::vector<Row> rows = {
        {"the user's entry", "web.desktop", {{H + "web.desktop", kBrowser}}, {"bin/browser", U}},
        {"the system's entry", "web.desktop", {{S + "web.desktop", kBrowser}}, {"bin/browser", U}},
        {"the user's entry over the system's",
         "web.desktop",
         {{S + "web.desktop", kBrowser}, {H + "web.desktop", kApp + "Exec=other --new %f\n"}},
         {"bin/other", "--new", kPage.path}},
        {"an entry the user deleted",
         "web.desktop",
         {{S + "web.desktop", kBrowser}, {H + "web.desktop", kApp + "Hidden=true\n"}},
         {}},
        {"an entry in a subfolder",
         "kde4-web.desktop",
         {{S + "kde4/web.desktop", kBrowser}},
         {"bin/browser", U}},
        {"a program by its path, its working folder",
         "web.desktop",
         {{H + "web.desktop", kApp + "Exec=\"@ROOT@/bin/other\" %U\nPath=/srv\n"}},
         {"bin/other", U},
         "/srv"},
        {"a program found past one that is not executable",
         "web.desktop",
         {{H + "web.desktop", kBrowser}, {"none/browser", "#!/bin/sh\n"}},
         {"bin/browser", U}},
        {"no id", "", {{H + ".desktop", kBrowser}}, {}},
        {"no such entry", "gone.desktop", {{H + "web.desktop", kBrowser}}, {}},
        {"not a desktop file id",
         "../applications/web.desktop",
         {{H + "web.desktop", kBrowser}},
         {}},
        {"this program's own id", "vantorel.desktop", {{H + "vantorel.desktop", kBrowser}}, {}},
        {"an entry that starts this program by name",
         "userapp-vantorel-X1.desktop",
         {{H + "userapp-vantorel-X1.desktop", kApp + "Exec=vantorel %f\n"}},
         {}},
        {"an entry that starts the running program",
         "copy.desktop",
         {{H + "copy.desktop", kApp + "Exec=own-build %F\n"}},
         {}},
        {"a browser in a terminal",
         "web.desktop",
         {{H + "web.desktop", kApp + "Exec=browser\nTerminal=true\n"}},
         {}},
        {"not an application",
         "web.desktop",
         {{H + "web.desktop", "[Desktop Entry]\nType=Link\nExec=browser\n"}},
         {}},
        {"a program not installed",
         "web.desktop",
         {{H + "web.desktop", kApp + "Exec=gone %u\n"}},
         {}},
        {"a program that is not executable",
         "web.desktop",
         {{H + "web.desktop", kApp + "Exec=@ROOT@/none/browser\n"}, {"none/browser", ""}},
         {}},
        {"a TryExec not installed",
         "web.desktop",
         {{H + "web.desktop", kApp + "Exec=browser\nTryExec=gone\n"}},
         {}},
        {"an invalid Exec line",
         "web.desktop",
         {{H + "web.desktop", kApp + "Exec=browser \"%u\n"}},
         {}},
    };
    // Each row gets a new root, so an entry or a program written for one row cannot be found by
    // the next.
    for (const Row& row : rows) {
        test::TempDir root;
        // The rows are built before the temporary folder exists, so its path is put in here. The 6
        // is the length of the mark.
        const auto replaced = [&](std::string text) {
            for (size_t at; (at = text.find("@ROOT@")) != std::string::npos;)
                text.replace(at, 6, root.path().string());
            return text;
        };
        std::filesystem::create_directories(root / "bin");
        // Both vantorel and own-build are installed and executable. The rows that start them are
        // therefore refused for being this program, not for a program that is missing.
        for (const char* program : {"browser", "other", "vantorel", "own-build"}) {
            test::WriteBytes(root / "bin" / program, "#!/bin/sh\n");
            // The execute bit is set for these programs and not for files from the rows, so
            // none/browser exists on PATH but must be passed over.
            std::filesystem::permissions(root / "bin" / program, std::filesystem::perms::owner_all);
        }
        for (const auto& [name, text] : row.files) {
            // Also makes the subfolder in rows like "kde4/web.desktop", and the folder "none" in
            // the rows that put a file there. In the other rows PATH starts with a folder that
            // does not exist.
            std::filesystem::create_directories((root / name).parent_path());
            test::WriteBytes(root / name, replaced(text));
        }
        // The home can stay empty because the data folder is given. PATH becomes "none::bin", and
        // its empty middle part must not end the search before bin.
        const DesktopEnvironment environment{
            "", (root / "data").string(), (root / "system").string(),
            (root / "none").string() + "::" + (root / "bin").string()};
        // The last argument is the path of the running program. An entry whose Exec leads to that
        // file is refused even though its name, own-build, tells nothing.
        const auto command = WebBrowserCommand(row.id, kPage, environment, root / "bin/own-build");
        // Leaves before front() below, which is undefined on an empty vector.
        if (row.expected.empty()) {
            EXPECT_FALSE(command) << row.what;
            continue;
        }
        ASSERT_TRUE(command) << row.what;
        // The Exec lines mostly give a bare name, so this also checks that the name was resolved
        // through PATH to a full path.
        EXPECT_EQ(command->program, root / row.expected.front()) << row.what;
        EXPECT_EQ(command->arguments,
                  std::vector<std::string>(row.expected.begin() + 1, row.expected.end()))
            << row.what;
        EXPECT_EQ(command->workingDir, row.workingDir) << row.what;
    }
}

}  // namespace
}  // namespace vantorel
