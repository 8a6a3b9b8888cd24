#include "core/help_documents.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/web_addresses.h"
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
