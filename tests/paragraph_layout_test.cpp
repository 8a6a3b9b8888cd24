// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/paragraph_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "convert/html_to_text.h"
#include "core/cp1251.h"
#include "tests/support/examples.h"
#include "tests/support/test_support.h"

namespace vantorel {

// Names the layout in a failed check.
static void PrintTo(ParagraphLayout layout, std::ostream* os) {
    // The enumerator's value is the index, so these names must stand in the order of the enum's
    // own values. An enumerator added without a name here would read past the end of the array.
    constexpr const char* kNames[] = {"Indent", "Blank", "Lines"};
    *os << kNames[static_cast<int>(layout)];
}

namespace {

using test::W;
using enum ParagraphLayout;

// The default break of linesOf, StoryForm and indentedText; tests that need a lone CR or LF pass
// their own.
constexpr std::string_view kCrLf = "\r\n";

// Lines (UTF-8) as Windows-1251, each ended by brk.
std::string linesOf(const std::vector<std::string>& lines, std::string_view brk = kCrLf) {
    // Each entry gets a break, the last one too, so an empty string in the list becomes an empty
    // line: {"a", "", "b"} gives a, CR LF, CR LF, b, CR LF.
    std::string text;
    for (const auto& line : lines) text += W(line) + std::string(brk);
    return text;
}

// A story written today: a heading, a paragraph a line, dialogue, an address.
const std::vector<std::string> kStory = {
    "Глава первая",
    "Утром Анна вышла из дома раньше обычного и долго шла по набережной, глядя на серую воду "
    "реки и на редкие лодки у причала.",
    "— Куда ты так рано? — окликнул её сосед с балкона.",
    "— На вокзал, — ответила она. — Поезд в девять!",
    "Сосед покачал головой и ушёл в комнату. Он давно привык к её странностям.",
    "На вокзале было шумно. Анна купила билет, нашла своё место у окна и достала из сумки "
    "письмо, которое собиралась отправить ещё неделю назад…",
    "На конверте стоял адрес:",
    "Москва, ул. Тверская, д. 7, кв. 12",
    "Петровой Анне Сергеевне",
    "Поезд тронулся, и город медленно поплыл за окном.",
};

// Windows-1251 text cut into lines of at most width characters at its spaces.
std::vector<std::string> wrapped(std::string_view text, size_t width) {
    // Starting with one empty line keeps back() valid from the first word on; an empty text gives
    // back that single empty line.
    std::vector<std::string> lines(1);
    // Greedy filling: each word goes on the current line if it fits, else it starts the next.
    // Sizes are bytes, which equal characters here because the text is already Windows-1251; UTF-8
    // would be cut too early.
    for (size_t from = 0; from < text.size();) {
        size_t to = text.find(' ', from);
        if (to == std::string_view::npos) to = text.size();
        const std::string_view word = text.substr(from, to - from);
        // The 1 is the space that joins the word to the line. At width 5, "ab cd ef" gives 2+1+2 =
        // 5, which fits, then 5+1+2 = 8, which does not, so the lines are "ab cd" and "ef". A word
        // wider than width still gets a line of its own, as nothing is split inside a word.
        if (!lines.back().empty() && lines.back().size() + 1 + word.size() > width)
            lines.emplace_back();
        if (!lines.back().empty()) lines.back() += ' ';
        lines.back() += word;
        // Steps over the space. After the last word to is the text's size, so from passes the end
        // and the loop stops.
        from = to + 1;
    }
    return lines;
}

// The ways in which one story can be laid out. Tests name just the fields they change, as in
// story({.width = 70}), and designated initialisers must follow the declaration order, so
// reordering these fields breaks the callers.
struct StoryForm {
    bool emptyLines = true;   // an empty line between paragraphs
    std::string indent = "";  // before each paragraph's first line
    // With emptyLines false and no indent, wrapping leaves no mark of where a paragraph begins;
    // the table of layouts expects Indent for such a text.
    size_t width = 0;         // paragraphs wrapped at so many characters; 0: one line each
    std::string_view brk = kCrLf;
};

// Builds kStory in the given form. The empty line is put before every paragraph but the first, so
// the text neither begins nor ends with one; rows that need outer empty lines add them themselves.
std::string story(const StoryForm& form) {
    std::string text;
    for (const auto& paragraph : kStory) {
        if (form.emptyLines && !text.empty()) text += form.brk;
        const std::string bytes = W(paragraph);
        std::vector<std::string> lines =
            form.width ? wrapped(bytes, form.width) : std::vector<std::string>{bytes};
        // The indent is added after wrapping, so a first line may be longer than form.width by the
        // length of the indent, and only first lines carry it.
        lines.front() = form.indent + lines.front();
        for (const auto& line : lines) text += line + std::string(form.brk);
    }
    return text;
}

// An e-text as lib.ru holds them: lines justified to about 70 characters, paragraphs begun
// by five spaces, dialogue by "--", chapters set apart by empty lines.
const std::string kLibRuText = linesOf({
    "     ГЛАВА ПЕРВАЯ",
    "",
    "     Утро  выдалось  холодным  и  ясным.  Анна  вышла из дома рано, когда",
    "улицы  были ещё пусты, и долго шла по набережной, глядя на серую воду",
    "реки.",
    "     -- Куда ты так рано? -- окликнул её сосед с балкона.",
    "     -- На вокзал, -- ответила она и прибавила шагу.",
    "     Сосед  только  покачал  головой.  Он  давно  привык  к её странностям и",
    "не задавал лишних вопросов.",
    "",
    "     ГЛАВА ВТОРАЯ",
    "",
    "     Поезд  опоздал  на  час.  Анна сидела на скамейке у кассы и смотрела,",
    "как  носильщики  катят  тележки  с  чемоданами  по  мокрому перрону, и",
    "думала о письме, которое так и не отправила.",
    "     Наконец объявили посадку.",
    "",
    "     ГЛАВА ТРЕТЬЯ",
    "",
    "     В  купе  было  тепло  и  тихо.  За  окном  тянулись  поля, потом лес,",
    "потом снова поля.",
    "     -- Далеко едете? -- спросила соседка.",
    "     -- До самого конца, -- ответила Анна.",
});

// Paragraphs begun by an indent of indent spaces inside runs of wrapped lines, in three
// chapters.
std::string indentedText(size_t indent, bool chapterBreaks, std::string_view brk = kCrLf) {
    // A std::string copy, so that it can be joined with + to the strings below.
    const std::string br(brk);
    std::string text;
    for (int chapter = 1; chapter <= 3; ++chapter) {
        // With chapterBreaks the text also holds a few empty lines, around the headings and
        // between chapters. They must not outweigh the many indented lines inside the runs, which
        // is what IndentedETexts checks.
        if (chapterBreaks) text += W("Глава ") + std::to_string(chapter) + br + br;
        for (const auto& paragraph : kStory) {
            std::vector<std::string> lines = wrapped(W(paragraph), 70);
            // Only a paragraph's first line is indented, after wrapping at 70, so it may reach 70
            // + indent characters.
            lines.front() = std::string(indent, ' ') + lines.front();
            for (const auto& line : lines) text += line + br;
        }
        if (chapterBreaks) text += br;
    }
    return text;
}

// ---------------------------------------------------------------------------------------
// Recognition

TEST(ParagraphLayout, TextsOfEachLayout) {
    struct Row {
        const char* what;
        std::string text;
        ParagraphLayout expected;
    };
    // Indent is also the answer when a text gives too little evidence: empty, a single line, or
    // headings only. In the Lines form of the story 6 of its 10 lines end a sentence; the heading,
    // the line ending in a colon and the two address lines do not. In the mixed text the last run
    // has four lines, and two of the three after its first are indented, which outweighs the
    // one-line paragraphs before it.
    const Row rows[] = {
        {"a story, paragraphs between empty lines", story({}), Blank},
        {"the same, CR only", story({.brk = "\r"}), Blank},
        {"the same, LF only", story({.brk = "\n"}), Blank},
        {"the same, indents at the paragraphs' starts", story({.indent = "   "}), Blank},
        {"the same, a tab at the paragraphs' starts", story({.indent = "\t"}), Blank},
        {"the same, wrapped paragraphs", story({.width = 70}), Blank},
        {"the same, wrapped and indented, LF only",
         story({.indent = "  ", .width = 60, .brk = "\n"}), Blank},
        {"the same, empty lines of blanks",
         linesOf({"Глава первая", " \t ", "Первый абзац.", "   ", "Второй абзац.", "\t",
                  "Третий абзац."}),
         Blank},
        {"the story with no empty lines", story({.emptyLines = false}), Lines},
        {"the same, CR only", story({.emptyLines = false, .brk = "\r"}), Lines},
        {"the same, LF only", story({.emptyLines = false, .brk = "\n"}), Lines},
        {"the same between leading and trailing empty lines",
         "\r\n \r\n" + story({.emptyLines = false}) + "\r\n\t\r\n", Lines},
        {"what a page's text is written as",
         W("\r\nГлава первая\r\nПервый абзац, одной строкой. \r\nВторой абзац. \r\n"), Lines},
        {"the story with no empty lines, paragraphs indented",
         story({.emptyLines = false, .indent = "  "}), Indent},
        {"the story wrapped, no empty lines", story({.emptyLines = false, .width = 70}), Indent},
        {"a lib.ru e-text", kLibRuText, Indent},
        {"one paragraph of one line", W("Это единственный абзац этого текста, одной строкой.\r\n"),
         Indent},
        {"one wrapped paragraph", linesOf(wrapped(W(kStory[5] + " " + kStory[1]), 60)), Indent},
        {"headings only", linesOf({"Глава первая", "", "Глава вторая", "", "Глава третья"}),
         Indent},
        {"headings only, no empty lines", linesOf({"Часть первая", "Часть вторая", "Часть третья"}),
         Indent},
        {"a mixed text: one-line paragraphs, then indented ones",
         linesOf({"Вступление.", "", "Первая мысль.", "", "Вторая мысль.", "",
                  "  Здесь начинается старый текст, строки которого",
                  "перенесены, а абзацы начаты отступом.", "  Второй абзац старого текста.",
                  "  Третий абзац старого текста."}),
         Indent},
        {"an empty text", "", Indent},
        {"empty lines only", "\r\n  \r\n\r\n", Indent},
        {"no line break", W("Один абзац, и он без конца строки."), Indent},
        {"three one-word lines", "a!\r\nb?\r\nc\r\n", Indent},
    };
    for (const auto& r : rows) EXPECT_EQ(RecogniseParagraphLayout(r.text), r.expected) << r.what;
}

// Covers 24 combinations: four indents, with and without chapter breaks, and three kinds of line
// break. The smallest indent tried is two spaces.
TEST(ParagraphLayout, IndentedETexts) {
    for (size_t indent = 2; indent <= 5; ++indent)
        for (const bool chapterBreaks : {false, true})
            for (const std::string_view brk : {"\r\n", "\r", "\n"})
                EXPECT_EQ(RecogniseParagraphLayout(indentedText(indent, chapterBreaks, brk)),
                          Indent)
                    << indent << " spaces, chapter breaks " << chapterBreaks << ", break "
                    << (brk == "\r"   ? "CR"
                        : brk == "\n" ? "LF"
                                      : "CR LF");
}

// Old texts the conversion was made for: each example's text is converted by the indent
// rules.
TEST(ParagraphLayout, ExampleTextsAreIndented) {
    const auto examples = test::ReadExamples(test::ExampleFile("text_to_html.txt"));
    // Without this an empty example file would let the loop below pass having checked nothing.
    ASSERT_FALSE(examples.empty());
    for (const auto& e : examples)
        EXPECT_EQ(RecogniseParagraphLayout(e.input), Indent) << e.where();
}

// Runs the recogniser over real Russian texts when the system has them. The outcome depends on the
// machine: where the directory is missing the test is skipped, not failed.
TEST(ParagraphLayout, FortunesAreIndented) {
    const std::filesystem::path dir = "/usr/share/games/fortunes/ru";
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // Given ec, the iterator of a directory that cannot be opened equals the end iterator instead
    // of throwing, so files stays empty and the skip below is reached.
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file() && !entry.is_symlink() && entry.path().extension() != ".dat")
            files.push_back(entry.path());
    if (files.empty()) GTEST_SKIP() << "fortunes-ru is not installed";
    // Directory order is unspecified; sorting makes failures come out in the same order on each
    // run.
    std::sort(files.begin(), files.end());
    // The files are read as UTF-8 and converted first, since the recogniser works on Windows-1251
    // bytes.
    for (const auto& file : files)
        EXPECT_EQ(RecogniseParagraphLayout(Utf8ToCp1251(test::ReadBytes(file))), Indent) << file;
}

// The marks that end a sentence, at the end of each of three paragraphs between empty lines.
TEST(ParagraphLayout, SentenceEnds) {
    struct Row {
        const char* end;  // UTF-8
        ParagraphLayout expected;
    };
    // A mark may be followed by closing quotes or brackets and then by blanks, but a closing quote
    // alone is no end, and neither is a mark with a letter after it. A comma, colon, semicolon or
    // dash does not end a sentence either.
    const Row rows[] = {
        {".", Blank},    {"!", Blank},   {"?", Blank},     {"…", Blank},   {"...", Blank},
        {".\"", Blank},  {".»", Blank},  {"!”", Blank},    {"?'", Blank},  {".)", Blank},
        {".]", Blank},   {"…»)", Blank}, {". \t ", Blank}, {".» ", Blank}, {",", Indent},
        {":", Indent},   {";", Indent},  {" —", Indent},   {"»", Indent},  {"", Indent},
        {".»a", Indent},
    };
    for (const auto& r : rows) {
        const std::string end = r.end;
        // Three paragraphs are the fewest that can give Blank, as the Limits test shows. All of
        // them end alike, so the result turns on the ending alone: either every paragraph ends a
        // sentence or none does.
        const std::string text =
            linesOf({"Первый абзац" + end, "", "Второй абзац" + end, "", "Третий абзац" + end});
        EXPECT_EQ(RecogniseParagraphLayout(text), r.expected) << '"' << r.end << '"';
    }
}

// How far each rule bends: the last text it takes and the first it does not.
TEST(ParagraphLayout, Limits) {
    // Both strings are one paragraph of two lines and its empty line. They differ in the blanks
    // before the second line, which is inside the paragraph; an indent at a paragraph's start
    // would not count against Blank.
    const std::string two = W("Первая строка абзаца,\r\nвторая строка абзаца.\r\n\r\n");
    const std::string indentedTwo = W("Первая строка абзаца,\r\n  вторая строка абзаца.\r\n\r\n");
    const auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    const std::string sentence = W("Абзац.\r\n\r\n");
    const std::string fragment = W("Абзац\r\n\r\n");
    // 23 lines and then the sentence line make a paragraph of 24. The row "a line more" has
    // paragraphs of 24, 24, 24 and 25 lines, and that is already too much.
    const std::string run24 = repeat(W("строка\r\n"), 23) + sentence;
    // A line of n characters without a sentence end, and its break.
    const auto line = [](size_t n) { return std::string(n, 'x') + "\r\n"; };
    // These lines have no sentence end and are one word each, so only their length can make them
    // count as paragraphs.
    const auto longLines = [&](size_t n) { return line(n) + line(n) + line(n); };

    struct Row {
        const char* what;
        std::string text;
        ParagraphLayout expected;
    };
    // The rows come in pairs around each limit. Half the paragraphs ending a sentence is enough
    // for Blank (2 of 4), while half the lines is not enough for Lines (2 of 4 fails, 2 of 3
    // passes). Indented lines inside paragraphs have two limits: a share, as 1 of 20 gives Indent
    // and 1 of 21 does not, and a number, as 32 of 700 gives Indent though that is a smaller share
    // than 1 of 21.
    const Row rows[] = {
        {"three paragraphs", repeat(sentence, 3), Blank},
        {"two paragraphs", repeat(sentence, 2), Indent},
        {"two of four paragraphs end a sentence", repeat(sentence, 2) + repeat(fragment, 2), Blank},
        {"one of three paragraphs ends a sentence", sentence + repeat(fragment, 2), Indent},
        {"24 lines a paragraph", repeat(run24, 3), Blank},
        {"a line more", repeat(run24, 3) + W("строка\r\n") + run24, Indent},
        {"1 indented line of 21", indentedTwo + repeat(two, 20), Blank},
        {"1 indented line of 20", indentedTwo + repeat(two, 19), Indent},
        {"31 indented lines of 700", repeat(indentedTwo, 31) + repeat(two, 669), Blank},
        {"32 indented lines of 700", repeat(indentedTwo, 32) + repeat(two, 668), Indent},
        {"three lines of 81 characters", longLines(81), Lines},
        {"three lines of 80 characters", longLines(80), Indent},
        {"trailing blanks do not make a line long", repeat(std::string(80, 'x') + "  \r\n", 3),
         Indent},
        {"two of three lines end a sentence",
         W("Первый абзац.\r\nВторой абзац.\r\nтретья строка\r\n"), Lines},
        {"two of four lines end a sentence",
         W("Первый абзац.\r\nВторой абзац.\r\nтретья\r\nчетвёртая\r\n"), Indent},
        {"two lines", W("Первый абзац.\r\nВторой абзац.\r\n"), Indent},
        {"the third line without a break", W("Первый абзац.\r\nВторой абзац.\r\nТретий абзац."),
         Lines},
        {"lines of one word do not count", W("Слово одно.\r\nДва.\r\nТри.\r\n"), Indent},
        {"a line begun by a blank", W("Первый абзац.\r\nВторой абзац.\r\n Третий абзац.\r\n"),
         Indent},
    };
    for (const auto& r : rows) EXPECT_EQ(RecogniseParagraphLayout(r.text), r.expected) << r.what;
}

// Only the lines that begin in the first kLayoutWindow bytes are read.
TEST(ParagraphLayout, ReadsTheBeginningOnly) {
    // Lines of paragraphs up to exactly bytes bytes.
    const auto paragraphsUpTo = [](size_t bytes) {
        // Exactly 100 bytes: 97 letters, the full stop and CR LF. The sentence end makes each such
        // line count as a paragraph.
        const std::string line = std::string(97, 'x') + ".\r\n";
        std::string text;
        while (text.size() + line.size() + 10 <= bytes) text += line;
        // The loop stops with 10 to 109 bytes still to fill, so rest is 7 to 106 and cannot wrap
        // below zero. For 250 bytes, two lines give 200, rest is 47, and the last line takes 47 +
        // 3 = 50. The sum must be exact, because the rows place the next line by single bytes
        // around the window's end.
        const size_t rest = bytes - text.size() - 3;
        return text + std::string(rest, 'y') + ".\r\n";
    };
    const std::string indented = "  x.\r\n";
    const std::string emptyThenLine = "\r\nx.\r\n";
    struct Row {
        const char* what;
        std::string text;
        ParagraphLayout expected;        // recognised
        ParagraphLayout insistingBlank;  // with the convention Blank
    };
    // What counts is where a line begins. After kLayoutWindow - 1 bytes the indented line starts
    // on the window's last byte and is read; after kLayoutWindow bytes it is not. An empty line
    // takes two bytes, so after kLayoutWindow - 3 the line behind it starts at kLayoutWindow - 1
    // and is still read. After kLayoutWindow - 1 it starts two bytes later, beyond the window, and
    // the empty line is then merely a trailing one, which separates nothing.
    const Row rows[] = {
        {"an indented line at the window's last byte", paragraphsUpTo(kLayoutWindow - 1) + indented,
         Indent, Lines},
        {"an indented line after the window", paragraphsUpTo(kLayoutWindow) + indented, Lines,
         Lines},
        {"an empty line and a line after it, both in the window",
         paragraphsUpTo(kLayoutWindow - 3) + emptyThenLine, Indent, Blank},
        {"the line after the empty line is not read",
         paragraphsUpTo(kLayoutWindow - 1) + emptyThenLine, Lines, Lines},
        {"an empty line between lines after the window",
         paragraphsUpTo(kLayoutWindow + 500) + emptyThenLine, Lines, Lines},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(RecogniseParagraphLayout(r.text), r.expected) << r.what;
        // The convention Blank obeys the same window: an empty line beyond it does not keep the
        // answer from being Lines.
        EXPECT_EQ(ParagraphLayoutFor(ParagraphConvention::Blank, r.text), r.insistingBlank)
            << r.what;
    }
}

// The text a page gives back: a paragraph a line, each with the blank the page held.
TEST(ParagraphLayout, TextOfAPage) {
    // Each paragraph holds a blank before its closing tag, so sentence ends have to be found
    // through trailing blanks for this text to be recognised.
    const std::string page =
        W("<html><head><title>Глава первая</title></head>\r\n<body bgcolor=\"#e0e0e0\">\r\n"
          "<h2>Глава первая</h2>\r\n<p>Утром Анна вышла из дома раньше обычного. </p>\r\n"
          "<p>— Куда ты так рано? — окликнул её сосед. </p>\r\n"
          "<p>— На вокзал, — ответила она. </p>\r\n<h2>Глава вторая</h2>\r\n"
          "<p>Поезд опоздал на час. </p></body>\r\n</html>");
    // Ties the two conversions together: what HtmlToText writes must be taken as a paragraph a
    // line when it is turned into a page again.
    EXPECT_EQ(RecogniseParagraphLayout(HtmlToText(page)), Lines);
}

// ---------------------------------------------------------------------------------------
// The user's convention

TEST(ParagraphLayout, LayoutForConvention) {
    using C = ParagraphConvention;
    struct Row {
        const char* what;
        ParagraphConvention convention;
        std::string text;
        ParagraphLayout expected;
    };
    // Indent is kept whatever the text holds. Blank needs just one empty line between two lines,
    // with no minimum of paragraphs or sentence ends, so "Один." and "Два" suffice where Auto
    // would want three paragraphs. Without such a line it gives Lines, even for indented or empty
    // text. In "a\r\r\nb" the first CR ends the line a, and the CR LF after it is an empty line of
    // its own.
    const Row rows[] = {
        {"recognised: empty lines", C::Auto, story({}), Blank},
        {"recognised: a paragraph a line", C::Auto, story({.emptyLines = false}), Lines},
        {"recognised: indents", C::Auto, kLibRuText, Indent},
        {"indents, whatever the text", C::Indent, story({}), Indent},
        {"indents, no empty lines", C::Indent, story({.emptyLines = false}), Indent},
        {"empty lines", C::Blank, story({}), Blank},
        {"empty lines, one between two lines", C::Blank, W("Один.\r\n\r\nДва\r\n"), Blank},
        {"empty lines, of blanks", C::Blank, W("Один\r\n \t\r\nдва\r\n"), Blank},
        {"empty lines in an indented e-text", C::Blank, kLibRuText, Blank},
        {"no empty lines: a paragraph a line", C::Blank, story({.emptyLines = false}), Lines},
        {"only before and after the lines", C::Blank,
         "\r\n\r\n" + story({.emptyLines = false}) + "\r\n", Lines},
        {"no empty lines, indented", C::Blank, indentedText(3, false), Lines},
        {"a lone CR then CR LF is an empty line", C::Blank, "a\r\r\nb\r\n", Blank},
        {"empty text", C::Blank, "", Lines},
    };
    for (const auto& r : rows)
        EXPECT_EQ(ParagraphLayoutFor(r.convention, r.text), r.expected) << r.what;
}

}  // namespace
}  // namespace vantorel
