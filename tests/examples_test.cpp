// SPDX-License-Identifier: GPL-2.0-or-later
// The worked examples of tests/examples, run against the library and against the program
// vantorel-convert: both must give what the fixtures say. And the reader of the fixtures.
#include "tests/support/examples.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "convert/html_to_text.h"
#include "convert/page_template.h"
#include "convert/recode.h"
#include "convert/text_to_html.h"
#include "core/cp1251.h"
#include "core/files.h"
#include "tests/support/test_support.h"

extern char** environ;

namespace vantorel {
namespace {

using namespace std::string_literals;
using test::Example;
using test::ExampleFile;
using test::Mismatch;
using test::OutputMatches;
using test::ReadExamples;

struct Outcome {
    int status = -1;  // the exit status, or 128 and the signal
    std::string out, err;
};

// vantorel-convert copied into a folder of its own, so that no settings file beside the built
// program changes what it does. ctest names the program in VANTOREL_CONVERT; run by hand,
// the tests look for it beside themselves.
class Program {
public:
    Program() {
        const char* named = std::getenv("VANTOREL_CONVERT");
        const std::filesystem::path built =
            named && *named ? std::filesystem::path(named)
                            : std::filesystem::read_symlink("/proc/self/exe").parent_path() /
                                  "vantorel-convert";
        std::filesystem::copy_file(built, program_);
    }

    // A file of the program's folder holding bytes, by its path.
    std::string file(std::string_view name, std::string_view bytes) const {
        test::WriteBytes(dir_ / name, bytes);
        return (dir_ / name).string();
    }

    // Runs the program with standard input empty.
    Outcome run(const std::vector<std::string>& args) const {
        std::vector<std::string> words = {program_.string()};
        words.insert(words.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& w : words) argv.push_back(w.data());
        argv.push_back(nullptr);
        const std::string out = (dir_ / "stdout").string(), err = (dir_ / "stderr").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        Outcome r;
        int status = 0;
        if (spawned != 0 || waitpid(pid, &status, 0) != pid) return r;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = test::ReadBytes(out);
        r.err = test::ReadBytes(err);
        return r;
    }

private:
    test::TempDir dir_;
    std::filesystem::path program_ = dir_ / "vantorel-convert";
};

TEST(TextToHtmlExamples, TheLibraryMakesEachPage) {
    const PageTemplate t = BuildPageTemplate();
    for (const Example& e : ReadExamples(ExampleFile("text_to_html.txt"))) {
        const ConversionSettings s = test::SettingsOf(e);
        std::string page;
        if (!TextToHtmlPage(e.input, s, t, page)) {
            ADD_FAILURE() << e.where() << ": refused";
            continue;
        }
        // A text file's page is the same, but for the links made when check2 is on.
        const std::optional<std::string> filePage = TextFileToPage(e.input, s, t);
        ASSERT_TRUE(filePage) << e.where();
        if (s.check2)
            page = *filePage;
        else
            EXPECT_EQ(*filePage, page) << e.where();
        EXPECT_TRUE(OutputMatches(e, page)) << Mismatch(e, page);
    }
}

TEST(TextToHtmlExamples, TheProgramMakesEachPageOfATextFile) {
    const Program program;
    for (const Example& e : ReadExamples(ExampleFile("text_to_html.txt"))) {
        const ConversionSettings s = test::SettingsOf(e);
        // Reading a file joins its lines and may recode it: only a text it leaves as it is
        // must give the example's page.
        if (!IsJoinedCrLf(e.input) || DecodedTextBytes(e.input, s.check1)) continue;
        std::vector<std::string> args = {"html"};
        if (!e.options.empty())
            args.insert(args.end(),
                        {"--settings", program.file("settings.ini", SettingsFileText(s))});
        args.push_back(program.file("text.txt", e.input));
        const Outcome r = program.run(args);
        EXPECT_EQ(r.status, 0) << e.where() << ": " << r.err;
        EXPECT_TRUE(OutputMatches(e, r.out)) << Mismatch(e, r.out);
    }
}

// The example as its document gives it when read from a file: every line ended by CR LF, the
// last one too, and that last break kept as text after the rest. None for a document with a
// lone CR or LF, whose joined lines the example does not show.
std::optional<Example> ReadAsAFile(const Example& e) {
    if (!HasOnlyCrLfBreaks(e.input)) return std::nullopt;
    Example file = e;
    if (!e.input.empty() && !e.input.ends_with("\r\n")) file.output.back() += "\r\n";
    return file;
}

TEST(HtmlToTextExamples, TheLibraryKeepsEachText) {
    for (const Example& e : ReadExamples(ExampleFile("html_to_text.txt"))) {
        const std::string text = HtmlToText(e.input);
        EXPECT_TRUE(OutputMatches(e, text)) << Mismatch(e, text);

        // The pieces given one by one are non-empty parts of the document, in order, or what
        // a reference of it becomes: the text holds nothing else.
        std::string runs;
        const char* after = e.input.data();
        const char* const end = e.input.data() + e.input.size();
        ForEachTextSpan(e.input, [&](std::string_view run) {
            EXPECT_FALSE(run.empty()) << e.where();
            if (run.data() >= e.input.data() && run.data() + run.size() <= end) {
                EXPECT_GE(run.data(), after) << e.where();
                after = run.data() + run.size();
            } else {
                const std::string_view ahead(after, static_cast<size_t>(end - after));
                EXPECT_NE(ahead.find('&'), std::string_view::npos) << e.where() << ": " << run;
            }
            runs += run;
        });
        EXPECT_EQ(runs, text) << e.where();

        // The one pass over a file's bytes that joins its lines on the way.
        if (const std::optional<Example> file = ReadAsAFile(e)) {
            std::string joined;
            ForEachTextSpanJoiningLines(e.input, [&](std::string_view piece) { joined += piece; });
            EXPECT_TRUE(OutputMatches(*file, joined)) << Mismatch(*file, joined);
        }
    }
}

TEST(HtmlToTextExamples, TheProgramKeepsEachTextOfAPageFile) {
    const Program program;
    for (const Example& e : ReadExamples(ExampleFile("html_to_text.txt"))) {
        const std::optional<Example> file = ReadAsAFile(e);
        if (!file) continue;
        const std::string page = program.file("page.htm", e.input);
        // The fixtures' texts are Windows-1251, whatever the locale of the run.
        const Outcome r = program.run({"text", "--to", "windows-1251", page});
        if (IsHtmlText(e.input)) {
            EXPECT_EQ(r.status, 0) << e.where() << ": " << r.err;
            EXPECT_TRUE(OutputMatches(*file, r.out)) << Mismatch(*file, r.out);
        } else {
            EXPECT_EQ(r.status, 1) << e.where();
            EXPECT_EQ(r.err,
                      "vantorel-convert: " + page + ": " + std::string(kNotHtmlMessage) + "\n")
                << e.where();
            EXPECT_EQ(r.out, "") << e.where();
        }
    }
}

// The words of a part written as a settings part is. Its ␣ are spaces already, so a value
// here cannot hold one.
std::vector<std::string> WordsOf(std::string_view bytes) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : Cp1251ToUtf8(bytes) + " ") {
        if (c != ' ' && c != '\r' && c != '\n') {
            word += c;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    return words;
}

TEST(SettingsExamples, EachFileIsWrittenAndReadBack) {
    for (const Example& e : ReadExamples(ExampleFile("settings.txt"))) {
        const ConversionSettings s = test::SettingsFromOptions(WordsOf(e.input));
        const std::string file = SettingsFileText(s);
        EXPECT_TRUE(OutputMatches(e, file)) << Mismatch(e, file);
        ASSERT_EQ(e.output.size(), 1u) << e.where();
        EXPECT_EQ(ParseSettingsText(e.output[0]), s) << e.where();
    }
}

// The reader itself: a fault there would let every example above pass unread.

TEST(ExampleFiles, PartsMarksAndSettings) {
    const std::string text =
        "A comment, and a line that only looks like a part:\n"
        ".\n"
        "```` first\n"
        "Привет,␣␣\n"
        "a␍b␊c␀d\n"
        "\n"
        "last∎\n"
        ".\n"
        "out\n"
        ".\n"
        "pre=true fontname='Times␣New␣Roman'\n"
        "check4=false\n"
        "````\n"
        "```` second: empty parts, CR LF lines in the file\r\n"
        ".\r\n"
        "∎\r\n"
        "````\r\n";
    const std::vector<Example> examples = test::ParseExamples(text, "t.txt", ".");
    ASSERT_EQ(examples.size(), 2u);
    const Example& a = examples[0];
    EXPECT_EQ(a.where(), "t.txt:3: first");
    EXPECT_EQ(a.input, test::W("Привет,  \r\na\rb\nc") + "\0d\r\n\r\nlast"s);
    EXPECT_EQ(a.output, std::vector<std::string>{"out\r\n"});
    ConversionSettings s = DefaultSettings();
    s.pre = true;
    s.fontname = "'Times New Roman'";
    s.check4 = false;
    EXPECT_EQ(test::SettingsOf(a), s);
    const Example& b = examples[1];
    EXPECT_EQ(b.name, "second: empty parts, CR LF lines in the file");
    EXPECT_EQ(b.input, "");
    EXPECT_EQ(b.output, std::vector<std::string>{""});
    EXPECT_TRUE(b.options.empty());
    EXPECT_EQ(test::SettingsOf(b), DefaultSettings());
}

TEST(ExampleFiles, FixtureTextReadsBackAsTheSameBytes) {
    const std::string texts[] = {
        "",         "\r\n",      "a",
        "a\r\n",    "a\r\nb",    " x  \r\n  \r\n",
        "\r\r\n\n", "a\0b\r\n"s, test::W("Ёлка\r\n"),
    };
    for (const std::string& bytes : texts) {
        const std::string fixture = "```` x\n" + test::ToFixtureText(bytes) + ".\n∎\n````\n";
        const std::vector<Example> read = test::ParseExamples(fixture, "t.txt", ".");
        ASSERT_EQ(read.size(), 1u) << fixture;
        EXPECT_EQ(read[0].input, bytes) << fixture;
    }
    EXPECT_EQ(test::ToFixtureText("a \r\n\r\n b\r\x00 "s), "a␣\n\n b␍␀␣∎\n");
}

TEST(ExampleFiles, GapsStandForWholeLines) {
    struct Row {
        const char* output;  // as the fixture writes it
        std::string actual;
        bool matches;
    };
    const Row rows[] = {
        {"a\nb∎\n", "a\r\nb", true},
        {"a\nb∎\n", "a\r\nb\r\n", false},
        {"a\n⋮\nc∎\n", "a\r\nb\r\nb\r\nc", true},
        {"a\n⋮\nc∎\n", "a\r\nc", true},    // no line at all
        {"a\n⋮\nc∎\n", "a\r\nbc", false},  // c does not begin a line
        {"a\n⋮\nc∎\n", "x\r\nb\r\nc", false},
        {"⋮\nc∎\n", "x\r\nc", true},
        {"⋮\nc∎\n", "c", true},
        {"a\n⋮\n", "a\r\nanything", true},
        {"a\n⋮\nb\n⋮\nd∎\n", "a\r\nxb\r\nb\r\nc\r\nd", true},  // the first b that begins a line
        {"a\n⋮\nb\n⋮\nd∎\n", "a\r\nxb\r\nc\r\nd", false},
        {"a\n⋮\na∎\n", "a", false},  // the pieces may not overlap
    };
    for (const Row& r : rows) {
        const std::string fixture = "```` x\n∎\n.\n"s + r.output + "````\n";
        const Example e = test::ParseExamples(fixture, "t.txt", ".").at(0);
        EXPECT_EQ(OutputMatches(e, r.actual), r.matches) << r.output << " / " << r.actual;
    }
}

TEST(ExampleFiles, ReferencesTakeAnotherExamplesOutput) {
    test::TempDir dir;
    test::WriteBytes(dir / "pages.txt", "```` page\nx\n.\n<p>page</p>∎\n````\n");
    const auto read = [&](const std::string& part) {
        return test::ParseExamples("```` back\n" + part + "\n.\n∎\n````\n", "t.txt", dir.path());
    };
    EXPECT_EQ(read("⇐ pages.txt: page").at(0).input, "<p>page</p>");
    EXPECT_THROW(read("⇐ pages.txt: none"), std::runtime_error);
    EXPECT_THROW(read("⇐ missing.txt: page"), std::runtime_error);
    // A file that names itself goes round until the reader stops it.
    test::WriteBytes(dir / "round.txt", "```` r\n⇐ round.txt: r\n.\nx\n````\n");
    EXPECT_THROW(read("⇐ round.txt: r"), std::runtime_error);
}

TEST(ExampleFiles, BrokenFilesAreRefusedWithTheirLine) {
    struct Row {
        const char* what;
        std::string text;
        const char* where;
    };
    const Row rows[] = {
        {"a space at a line end", "```` x\nab \n.\n∎\n````\n", "t.txt:2:"},
        {"∎ before the last line", "```` x\na∎\nb\n.\n∎\n````\n", "t.txt:2:"},
        {"∎ inside a line", "```` x\na∎b\n.\n∎\n````\n", "t.txt:2:"},
        {"⋮ in an input", "```` x\n⋮\n.\n∎\n````\n", "t.txt:2:"},
        {"two ⋮ together", "```` x\n∎\n.\na\n⋮\n⋮\n````\n", "t.txt:6:"},
        {"no closing fence", "\n```` x\na\n.\nb\n", "t.txt:2:"},
        {"a fence opening in an example", "```` x\na\n.\nb\n```` y\n````\n", "t.txt:1:"},
        {"a fence without a name", "````\n", "t.txt:1:"},
        {"a fence of three", "``` x\n", "t.txt:1:"},
        {"a second example of the name", "```` x\n.\n````\n```` x\n.\n````\n", "t.txt:4:"},
        {"one part only", "```` x\na\n````\n", "t.txt:1:"},
        {"four parts", "```` x\n.\n.\n.\n````\n", "t.txt:1:"},
        {"a setting without a value", "```` x\n.\n.\npre\n````\n", "t.txt:4:"},
        {"an unknown setting", "```` x\n.\n.\ncolour=#fff\n````\n", "t.txt:4:"},
        {"a flag neither true nor false", "```` x\n.\n.\npre=yes\n````\n", "t.txt:4:"},
        {"a character Windows-1251 lacks", "```` x\n≈\n.\n∎\n````\n", "t.txt:2:"},
        {"bytes that are not UTF-8", "```` x\n\xe0\n.\n∎\n````\n", "t.txt:2:"},
        {"a reference without a file", "```` x\n⇐ page\n.\n∎\n````\n", "t.txt:2:"},
    };
    for (const Row& r : rows) {
        try {
            test::ParseExamples(r.text, "t.txt", ".");
            ADD_FAILURE() << r.what << ": read";
        } catch (const std::runtime_error& error) {
            EXPECT_TRUE(std::string(error.what()).starts_with(r.where))
                << r.what << ": " << error.what();
        }
    }
    EXPECT_THROW(ReadExamples(ExampleFile("no-such-file.txt")), std::runtime_error);
}

}  // namespace
}  // namespace vantorel
