// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/help_documents.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "commands/program_commands.h"
#include "commands/program_state.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/text_buffer.h"
#include "core/web_addresses.h"
#include "tests/support/fake_ui.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

TEST(HelpDocuments, MissingFileMessageHasThreeLinesNamingTheFile) {
    EXPECT_EQ(MissingHelpDocumentMessage("helpfor.rtf"),
              "К сожалению, файл helpfor.rtf отсутствует.\r\n"
              "Поместите его в папку, где\r\n"
              "находится программа или скачайте с сайта.");
}

TEST(HelpDocuments, LookedUpInTheProgramDirectoryThenTheHelpFolders) {
    test::TempDir dir;
    const auto program = dir / "bin";
    const auto shared = dir / "share";
    const auto other = dir / "other";
    for (const auto& d : {program, shared, other}) std::filesystem::create_directories(d);
    Locations l;
    l.programDir = program;
    l.helpDirs = {shared, other};

    EXPECT_EQ(FindHelpDocument(l, "about.rtf"), std::nullopt);
    test::WriteBytes(other / "about.rtf", "{\\rtf1 other}");
    EXPECT_EQ(FindHelpDocument(l, "about.rtf"), other / "about.rtf");
    test::WriteBytes(shared / "about.rtf", "{\\rtf1 shared}");
    EXPECT_EQ(FindHelpDocument(l, "about.rtf"), shared / "about.rtf");
    test::WriteBytes(program / "about.rtf", "{\\rtf1 program}");
    EXPECT_EQ(FindHelpDocument(l, "about.rtf"), program / "about.rtf");

    // A directory of that name is no document; the next folder is asked.
    std::filesystem::create_directories(program / "helpfor.rtf");
    test::WriteBytes(other / "helpfor.rtf", "{\\rtf1}");
    EXPECT_EQ(FindHelpDocument(l, "helpfor.rtf"), other / "helpfor.rtf");

    // Names that would reach outside the folders are not looked up.
    test::WriteBytes(dir / "outside.rtf", "{\\rtf1}");
    EXPECT_EQ(FindHelpDocument(l, "../outside.rtf"), std::nullopt);
    EXPECT_EQ(FindHelpDocument(l, (dir / "outside.rtf").string()), std::nullopt);
    EXPECT_EQ(FindHelpDocument(l, ""), std::nullopt);
}

// A FIFO or a device under a help document's name is no document: the next folder is
// asked, and when none has the document the entry says it is missing and opens no viewer.
TEST(HelpDocuments, AFifoOrADeviceIsNoDocument) {
    test::TempDir dir;
    const auto program = dir / "bin";
    const auto shared = dir / "share";
    for (const auto& d : {program, shared}) std::filesystem::create_directories(d);
    const test::UnwrittenFifo fifo(program / "helpfor.rtf");
    std::filesystem::create_symlink("/dev/zero", program / "about.rtf");
    TextBuffer editor;
    test::FakeUi ui;
    ProgramState state(editor, ui, Locations::ForProgramDir(program));
    state.locations.helpDirs = {shared};
    for (const char* name : {"helpfor.rtf", "about.rtf"}) {
        EXPECT_EQ(FindHelpDocument(state.locations, name), std::nullopt) << name;
        ui.notices.clear();
        ShowHelpCommand(state, name);
        EXPECT_EQ(ui.notices, std::vector<std::string>{MissingHelpDocumentMessage(name)});
        EXPECT_TRUE(ui.helpDocuments.empty()) << name;
    }
    EXPECT_FALSE(fifo.waited());
    // A document in the next folder is found past them, and a link to a document is one.
    test::WriteBytes(shared / "helpfor.rtf", "{\\rtf1 shared}");
    EXPECT_EQ(FindHelpDocument(state.locations, "helpfor.rtf"), shared / "helpfor.rtf");
    std::filesystem::create_symlink(shared / "helpfor.rtf", program / "abouthtml.rtf");
    EXPECT_EQ(FindHelpDocument(state.locations, "abouthtml.rtf"), program / "abouthtml.rtf");
    ShowHelpCommand(state, "helpfor.rtf");
    ASSERT_EQ(ui.helpDocuments.size(), 1u);
    EXPECT_EQ(ui.helpDocuments[0].paragraphs.at(0).text(), "shared");
}

// A help document that is found but cannot be read says so, with its path and the cause, and
// opens no viewer: one larger than the memory for input (sparse, so it takes no disk room),
// and one without read permission where the tests do not run as root.
TEST(HelpDocuments, ADocumentThatCannotBeReadSaysWhy) {
    test::TempDir dir;
    ASSERT_GT(test::MakeMemorySizedFile(dir / "helpfor.rtf"), MemoryForInput());
    struct Row {
        const char* name;
        int error;
    };
    std::vector<Row> rows = {{"helpfor.rtf", ENOMEM}};
    if (::geteuid() != 0) {
        test::WriteBytes(dir / "about.rtf", "{\\rtf1 locked}");
        std::filesystem::permissions(dir / "about.rtf", std::filesystem::perms::none);
        rows.push_back({"about.rtf", EACCES});
    }
    TextBuffer editor;
    test::FakeUi ui;
    ProgramState state(editor, ui, Locations::ForProgramDir(dir.path()));
    for (const auto& r : rows) {
        ui.notices.clear();
        ShowHelpCommand(state, r.name);
        EXPECT_EQ(ui.notices,
                  std::vector<std::string>{CannotReadMessage((dir / r.name).string(), r.error)})
            << r.name;
        EXPECT_TRUE(ui.helpDocuments.empty()) << r.name;
    }
    EXPECT_EQ(CannotReadMessage("x", ENOMEM), "Не удалось прочитать файл x: не хватает памяти");
}

// The text with each address found put in brackets.
std::string Marked(std::string_view text) {
    std::string out;
    size_t at = 0;
    for (const auto& r : FindWebAddresses(text)) {
        out.append(text.substr(at, r.begin - at)).append("[");
        out.append(text.substr(r.begin, r.end - r.begin)).append("]");
        at = r.end;
    }
    return out.append(text.substr(at));
}

TEST(WebAddresses, FoundInText) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"see http://example.ru/a?b=1 now", "see [http://example.ru/a?b=1] now"},
        {"HTTPS://Example.COM", "[HTTPS://Example.COM]"},
        {"ftp://ftp.x.ru/f.txt, mailto:ivan@x.ru.", "[ftp://ftp.x.ru/f.txt], [mailto:ivan@x.ru]."},
        {"на сайте www.w3.org/TR/html401/.", "на сайте [www.w3.org/TR/html401/]."},
        {"(http://a.ru/x)", "([http://a.ru/x])"},
        {"«http://a.ru/»", "«[http://a.ru/]»"},
        {"<a href=\"http://a.ru/\">", "<a href=\"[http://a.ru/]\">"},
        {"http://a.ru/\thttp://b.ru/\nx", "[http://a.ru/]\t[http://b.ru/]\nx"},
        {"only the prefix http:// here", "only the prefix http:// here"},
        {"www. alone", "www. alone"},
        {"inside a word: xhttp://a.ru", "inside a word: xhttp://a.ru"},
        {"словоwww.a.ru", "словоwww.a.ru"},
        {"file:///usr/share/doc", "[file:///usr/share/doc]"},
        {"", ""},
    };
    for (const auto& [text, marked] : cases) EXPECT_EQ(Marked(text), marked) << text;
}

}  // namespace
}  // namespace vantorel
