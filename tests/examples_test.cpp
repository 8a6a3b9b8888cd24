// The reader of the worked examples in tests/examples.
#include "tests/support/examples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using namespace std::string_literals;
using test::Example;
using test::ExampleFile;
using test::OutputMatches;
using test::ReadExamples;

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
