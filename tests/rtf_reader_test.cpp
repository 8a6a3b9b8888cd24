// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/rtf_reader.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/code_pages.h"
#include "core/files.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using namespace std::literals;

// The paragraphs' texts joined by "|".
std::string Texts(const RtfDocument& doc) {
    // The bar goes before each paragraph but the first, so an empty paragraph shows as two bars in
    // a row: "a", "", "b" gives "a||b". A document with no paragraphs and one with a single empty
    // paragraph both give "".
    std::string out;
    for (size_t i = 0; i < doc.paragraphs.size(); ++i) {
        if (i) out += '|';
        out += doc.paragraphs[i].text();
    }
    return out;
}

std::string Texts(std::string_view rtf) { return Texts(ReadRtf(rtf)); }

// The run of a document that holds the given text, or nullptr.
const RtfRun* RunWith(const RtfDocument& doc, std::string_view text) {
    // Each run is searched by itself, in document order, so text that crosses a change of format
    // is not found. The pointer leads into doc and is good only as long as doc lives.
    for (const auto& p : doc.paragraphs)
        for (const auto& r : p.runs)
            if (r.text.find(text) != std::string::npos) return &r;
    return nullptr;
}

// Every run that holds a letter of text has the given bold and italic, and some run does.
void ExpectFormatOf(const RtfDocument& doc, std::string_view text, bool bold, bool italic) {
    // The format checked is that of the first run holding the whole text, so callers pass words
    // that lie inside one run.
    const RtfRun* run = RunWith(doc, text);
    // Stops before the null pointer is used below. In a helper this leaves only the helper; the
    // calling test goes on to its next check.
    ASSERT_NE(run, nullptr) << text;
    EXPECT_EQ(run->format.bold, bold) << text;
    EXPECT_EQ(run->format.italic, italic) << text;
}

// rtf is a std::string and not a char pointer because one row holds a zero byte, which would end a
// C string early.
struct TextCase {
    const char* name;
    std::string rtf;
    std::string text;  // paragraphs joined by "|"
};

TEST(RtfReader, TextOfTheDocument) {
    const std::vector<TextCase> cases = {
        {"paragraphs", R"({\rtf1 Hello\par World})", "Hello|World"},
        {"empty paragraphs are kept", R"({\rtf1 a\par\par b\par})", "a||b"},
        {"line breaks in the source are not text", "{\\rtf1 a\r\nb\nc}", "abc"},
        {"control symbol par", "{\\rtf1 a\\\r\nb}", "a|b"},
        {"line and tab", R"({\rtf1 a\line b\tab c})", "a\nb\tc"},
        {"escaped characters", R"({\rtf1 \{x\}\\})", "{x}\\"},
        {"special symbols", R"({\rtf1 a\~b\-c\_d})", "a\u00A0bc\u2011d"},
        {"named characters", R"({\rtf1 \emdash\endash\lquote\rquote\ldblquote\rdblquote\bullet})",
         "\u2014\u2013\u2018\u2019\u201C\u201D\u2022"},
        {"space after a word is its end", R"({\rtf1\b  two})", " two"},
        {"a word ends at a non-letter", R"({\rtf1\b;x})", ";x"},
        {"windows-1251", R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2})", "Привет"},
        {"raw upper bytes", "{\\rtf1\\ansi\\ansicpg1251 \xcf\xf0}", "Пр"},
        {"ansi without a code page is 1252", R"({\rtf1\ansi \'e9\'80})", "é€"},
        {"font charset 204 over a 1252 document",
         R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fswiss\fcharset204 Arial;}{\f1\fcharset0 Times;}})"
         R"(\f0 \'cf\'f0 \f1 \'e9})",
         "Пр é"},
        {"font charset 0 takes the document's code page",
         R"({\rtf1\ansi\ansicpg1251{\fonttbl{\f0\fcharset0 Arial;}}\f0 \'e4\'e0})", "да"},
        {"plain returns to the default font",
         R"({\rtf1\ansi\deff1{\fonttbl{\f0\fcharset0 A;}{\f1\fcharset204 B;}}\f0\'e4\plain\'e4})",
         "äд"},
        {"cp866 by font code page", R"({\rtf1\ansi{\fonttbl{\f1\cpg866 Courier;}}\f1 \'8f\'e0})",
         "Пр"},
        {"koi8-r", R"({\rtf1\ansi\ansicpg20866 \'f0\'d2\'c9})", "При"},
        {"mac cyrillic", R"({\rtf1\ansi\ansicpg10007 \'8f\'f0\'df})", "Пря"},
        {"iso-8859-5", R"({\rtf1\ansi\ansicpg28595 \'bf\'e0\'ef})", "Пря"},
        {"oem charset is cp866", R"({\rtf1{\fonttbl{\f0\fcharset255 Term;}}\f0\'8f})", "П"},
        {"unknown code page leaves its letters out", R"({\rtf1\ansi\ansicpg932 a\'82\'a0b})", "ab"},
        {"unicode with fallback", R"({\rtf1\u1055?\u1088?})", "Пр"},
        {"fallback written as hex", R"({\rtf1\uc1\u1055\'cf x})", "П x"},
        {"two fallback characters", R"({\rtf1\uc2\u1055??x})", "Пx"},
        {"no fallback", R"({\rtf1\uc0\u1055 x})", "Пx"},
        {"a control word counts as one fallback", R"({\rtf1\u1055\emdash x})", "Пx"},
        {"fallback count is kept by the group", R"({\rtf1{\uc3 }\u1055?x})", "Пx"},
        {"negative unicode", R"({\rtf1\u-4064?})", "\uF020"},
        {"u-32768", R"({\rtf1\u-32768?})", "\u8000"},
        {"surrogate pair", R"({\rtf1\u-10179?\u-8704?})", "\U0001F600"},
        {"lone surrogate is left out", R"({\rtf1 a\u-10179?b})", "ab"},
        {"huge fallback count stops at the group end", R"({\rtf1{\uc2147483647\u1055 abc\'cf}def})",
         "Пdef"},
        {"fallback count beyond int", R"({\rtf1{\uc99999999999999\u1055 abc}d})", "Пd"},
        {"unicode out of range", R"({\rtf1 a\u99999999999?b})", "ab"},
        {"unknown destination", R"({\rtf1{\*\unknowndest hidden {nested}}shown})", "shown"},
        {"skipped destinations",
         R"({\rtf1{\info{\title T}{\author A}}{\stylesheet{\s0 Normal;}}{\header H}{\footer F})"
         R"({\pict\pngblip 89504e47}{\*\generator G;}visible})",
         "visible"},
        {"field shows its result",
         R"({\rtf1{\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt link}}})", "link"},
        {"binary data is skipped", "{\\rtf1 a{\\pict\\bin4 }}}}}b}", "ab"},
        {"binary data longer than the input", "{\\rtf1 a\\bin999999 zzz", "a"},
        {"hidden text", R"({\rtf1 a{\v hidden}b})", "ab"},
        {"font table text is not shown", R"({\rtf1{\fonttbl\f0 Arial;\f1 Times;}x})", "x"},
        {"colour table text is not shown", R"({\rtf1{\colortbl;\red1\green2\blue3;}x})", "x"},
        {"text after the document", R"({\rtf1 a}b)", "a"},
        {"text without any group", "plain text", "plain text"},
        {"unclosed group", R"({\rtf1 abc)", "abc"},
        {"stray closing braces", "}}}abc", ""},
        {"only opening braces", "{{{{", ""},
        {"truncated hex", R"({\rtf1 ab\'c)", "ab"},
        {"hex with a non-digit", R"({\rtf1 a\'zq})", "azq"},
        {"backslash at the end", "{\\rtf1 ab\\", "ab"},
        {"unicode without a number", R"({\rtf1 a\u b})", "ab"},
        {"a minus without digits", R"({\rtf1\fs- a})", "- a"},
        {"a very long control word",
         "{\\rtf1 " + std::string("\\") + std::string(5000, 'a') + " x}", "x"},
        {"a very long number", R"({\rtf1\fs999999999999999999999999 x})", "x"},
        {"zero bytes and control bytes are not text",
         std::string("{\\rtf1 a\0\x01\x1f"
                     "b}"sv),
         "ab"},
    };
    // EXPECT lets the remaining rows run after a mismatch, and the row's name tells which one it
    // was.
    for (const auto& c : cases) EXPECT_EQ(Texts(c.rtf), c.text) << c.name;
}

TEST(RtfReader, DeepNestingIsBoundedAndSkipped) {
    // Far deeper than kMaxRtfGroupDepth. The "b" is lost, but the skipped groups still have to be
    // counted: if their closing braces were matched against the outer group, it would end early
    // and "c" would be lost too.
    const int depth = 100000;
    const std::string rtf =
        "{\\rtf1 a" + std::string(depth, '{') + "b" + std::string(depth, '}') + "c}";
    EXPECT_EQ(Texts(rtf), "ac");
    // Nesting within the limit is read.
    const int allowed = kMaxRtfGroupDepth - 1;
    // One brace plus allowed - 1 more open exactly allowed groups, and as many close them, so "b"
    // stands at depth kMaxRtfGroupDepth - 1.
    EXPECT_EQ(Texts("{" + std::string(allowed - 1, '{') + "b" + std::string(allowed, '}')), "b");
    // An endless run of opening braces with text in between.
    std::string many;
    // No group is closed here, so each turn goes one level deeper. The blank after \b only ends
    // the word and adds no text.
    for (int i = 0; i < 50000; ++i) many += "{x\\b ";
    // The \rtf1 group is level 1, so the x's at levels 2 to kMaxRtfGroupDepth are shown, which is
    // kMaxRtfGroupDepth - 1 of them; deeper ones are dropped. Texts joins the runs, so the change
    // to bold after the first x does not matter.
    EXPECT_EQ(Texts("{\\rtf1 " + many), std::string(kMaxRtfGroupDepth - 1, 'x'));
}

TEST(RtfReader, CharacterFormats) {
    // The colour table starts with an empty entry, so \cf0 is the automatic colour, \cf1 red and
    // \cf2 navy; \cf9 lies past its end. \plain comes before the colours and brings the size back
    // from 32 to the default.
    const auto doc =
        ReadRtf(R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue128;})"
                R"(n{\b b{\i bi}}{\ul u\ulnone o}{\uldb d}\i i\i0 {\b\b0 z}\fs32 big\plain p)"
                R"(\cf1 red\cf2 navy\cf0 auto\cf9 missing})");
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    const auto& runs = doc.paragraphs[0].runs;
    struct Expected {
        const char* text;
        bool bold, italic, underline;
        int halfPoints;
    };
    // An inner group inherits from the outer one, so "bi" is bold as well as italic, and the
    // closing brace takes both away. Sizes are in half points: 24, or 12 points, holds wherever no
    // \fs is in force.
    const std::vector<Expected> expected = {
        {"n", false, false, false, 24},   {"b", true, false, false, 24},
        {"bi", true, true, false, 24},    {"u", false, false, true, 24},
        {"o", false, false, false, 24},   {"d", false, false, true, 24},
        {"i", false, true, false, 24},    {"z", false, false, false, 24},
        {"big", false, false, false, 32}, {"p", false, false, false, 24},
    };
    // At least, and not exactly, because the coloured runs follow these ten. The check also keeps
    // runs[i] below within range.
    ASSERT_GE(runs.size(), expected.size());
    // Neighbouring runs of one format are one run: "o" continues nothing, "z" joins nothing.
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(runs[i].text, expected[i].text);
        EXPECT_EQ(runs[i].format.bold, expected[i].bold);
        EXPECT_EQ(runs[i].format.italic, expected[i].italic);
        EXPECT_EQ(runs[i].format.underline, expected[i].underline);
        EXPECT_EQ(runs[i].format.halfPoints, expected[i].halfPoints);
    }
    // The colour is packed with red in the highest byte: 255, 0, 0 gives 0xFF0000, and the blue
    // 128 of navy gives 0x000080.
    EXPECT_EQ(RunWith(doc, "red")->format.color, 0xFF0000u);
    EXPECT_EQ(RunWith(doc, "navy")->format.color, 0x000080u);
    // The automatic colour and a number outside the table both leave the colour unset. The two
    // words then have equal formats and sit in one run, hence the joined search text.
    EXPECT_EQ(RunWith(doc, "automissing")->format.color, std::nullopt);
}

TEST(RtfReader, FontTable) {
    // The name of font 0 has a blank before its semicolon, which must be trimmed. The \falt group
    // inside font 1 must not add to its name, and the name of font 3 is in hex bytes to be read by
    // that font's own charset: cc ee e9 in Windows-1251 is "Мой".
    const auto doc = ReadRtf(
        R"({\rtf1\deff0{\fonttbl{\f0\froman\fcharset204 Times New Roman ;})"
        R"({\f1\fmodern Courier New{\*\falt Courier};}{\f2\fprq1 Mono;}{\f3\fcharset204 \'cc\'ee\'e9;}})"
        R"(text\f1 code\f9 other})");
    // The flag is true for the \fmodern font and for the one with \fprq1; \froman, or neither
    // word, leaves it false.
    const std::map<int, RtfFont> fonts = {
        {0, {"Times New Roman", false}},
        {1, {"Courier New", true}},
        {2, {"Mono", true}},
        {3, {"Мой", false}},
    };
    // Comparing whole maps also shows that using \f9 in the text adds no entry to the table.
    EXPECT_EQ(doc.fonts, fonts);
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    const auto& runs = doc.paragraphs[0].runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].format.font, 0);  // the default font
    EXPECT_EQ(runs[1].format.font, 1);
    EXPECT_EQ(runs[2].format.font, 9);  // a number the table does not hold
    // The older form without a group per font.
    EXPECT_EQ(ReadRtf(R"({\rtf1{\fonttbl\f0 Arial;\f1 Times;}x})").fonts.at(1).name, "Times");
}

TEST(RtfReader, NeighbouringRunsOfOneFormatJoin) {
    const auto doc = ReadRtf(R"({\rtf1 a{\b b}{\b c}{d}\b0 e})");
    ASSERT_EQ(doc.paragraphs.size(), 1u);
    // Runs join by format and not by group: the two bold groups make "bc". \b0 after {d} changes
    // nothing, as bold is already off, so "d" and "e" make "de".
    ASSERT_EQ(doc.paragraphs[0].runs.size(), 3u);
    EXPECT_EQ(doc.paragraphs[0].runs[1].text, "bc");
    EXPECT_EQ(doc.paragraphs[0].runs[2].text, "de");
}

TEST(RtfReader, ParagraphAlignmentIsTheOneInForceAtItsEnd) {
    // \par inside the inner group ends "inner" while \qc holds; the closing brace then brings back
    // the \qj set before it, so "after" is justified. The last paragraph has no \par and is ended
    // by the end of the document, with \qr in force over the earlier \ql.
    const auto doc = ReadRtf(
        R"({\rtf1\qc centre\par\pard left\par\qr right\par\qj just\par{\qc inner\par}after\par)"
        R"(\ql late\qr ly})");
    const std::vector<std::pair<std::string, RtfAlignment>> expected = {
        {"centre", RtfAlignment::Center}, {"left", RtfAlignment::Left},
        {"right", RtfAlignment::Right},   {"just", RtfAlignment::Justify},
        {"inner", RtfAlignment::Center},  {"after", RtfAlignment::Justify},
        {"lately", RtfAlignment::Right},
    };
    // Guards the indexing below.
    ASSERT_EQ(doc.paragraphs.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(doc.paragraphs[i].text(), expected[i].first);
        EXPECT_EQ(doc.paragraphs[i].format.alignment, expected[i].second) << expected[i].first;
    }
}

TEST(RtfReader, ParagraphIndentsSpacingAndTabs) {
    // Distances are in twips, 1440 to the inch, so \li720 is half an inch. The third paragraph
    // goes beyond the limits on purpose.
    const auto doc =
        ReadRtf(R"({\rtf1\li720\ri360\fi-240\sb120\sa60\tx1440\tx2880 a\par\pard b\par)"
                R"(\li99999999\fi-99999999\sb-5 c\par})");
    // The \par after "c" ends that paragraph and opens no fourth, empty one.
    ASSERT_EQ(doc.paragraphs.size(), 3u);
    RtfParagraphFormat first;
    first.leftIndent = 720, first.rightIndent = 360, first.firstLineIndent = -240;
    first.spaceBefore = 120, first.spaceAfter = 60, first.tabStops = {1440, 2880};
    // Whole formats are compared, so a field set by mistake fails too. For "b" this shows that
    // \pard clears the tab stops along with the indents and spacing.
    EXPECT_EQ(doc.paragraphs[0].format, first);
    EXPECT_EQ(doc.paragraphs[1].format, RtfParagraphFormat{});
    // Indents are clamped at both ends, to plus and minus kMaxRtfDistance, while negative spacing
    // becomes 0.
    EXPECT_EQ(doc.paragraphs[2].format.leftIndent, kMaxRtfDistance);
    EXPECT_EQ(doc.paragraphs[2].format.firstLineIndent, -kMaxRtfDistance);
    EXPECT_EQ(doc.paragraphs[2].format.spaceBefore, 0);
    // Tab stops are bounded however many a paragraph sets.
    std::string many = "{\\rtf1 ";
    // Gives \tx0\tx1 and so on up to \tx999; each number is ended by the next backslash.
    for (int i = 0; i < 1000; ++i) many += "\\tx" + std::to_string(i);
    EXPECT_EQ(ReadRtf(many + " x}").paragraphs[0].format.tabStops.size(), kMaxRtfTabStops);
}

TEST(RtfReader, CharsetsOfFonts) {
    // The second argument is the document's code page. Charsets 0 and 1 hand it back, 204 and 255
    // have a page of their own whatever the document says, and 0 is the answer for a charset with
    // no page here.
    EXPECT_EQ(CodePageOfCharset(204, 1252), 1251);
    EXPECT_EQ(CodePageOfCharset(0, 1251), 1251);
    EXPECT_EQ(CodePageOfCharset(1, 866), 866);
    EXPECT_EQ(CodePageOfCharset(255, 1252), 866);
    EXPECT_EQ(CodePageOfCharset(128, 1252), 0);
}

// Every byte of every code page the reader knows, against glibc's iconv.
TEST(CodePages, AgreeWithIconv) {
    const std::vector<std::pair<int, const char*>> pages = {
        {866, "CP866"},     {1251, "CP1251"},  {1252, "CP1252"},
        {10007, "CP10007"}, {20866, "KOI8-R"}, {28595, "ISO-8859-5"},
    };
    for (const auto& [page, name] : pages) {
        // UTF-32LE writes no byte-order mark, so one character is exactly the four bytes of out.
        // Plain UTF-32 could put a mark first and leave no room for the character. Reading the
        // bytes back as a char32_t relies on a little-endian machine.
        iconv_t cd = iconv_open("UTF-32LE", name);
        ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1)) << name;
        EXPECT_TRUE(IsKnownCodePage(page));
        for (int b = 0; b < 256; ++b) {
            char in = static_cast<char>(b);
            char32_t out = 0;
            // iconv moves the pointers and lowers the counts as it works, so all four are set anew
            // for each byte.
            char* inp = &in;
            char* outp = reinterpret_cast<char*>(&out);
            size_t inLeft = 1, outLeft = sizeof out;
            // Returns the converter to its starting state, so a byte refused before cannot affect
            // this one.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
            const bool ok = iconv(cd, &inp, &inLeft, &outp, &outLeft) != static_cast<size_t>(-1);
            const char32_t ours = SingleByteToUnicode(page, static_cast<unsigned char>(b));
            // Windows-1251 keeps its one unassigned byte as U+0098 so that it survives.
            if (page == 1251 && b == 0x98) continue;
            // A byte the page leaves unassigned is refused by iconv, and SingleByteToUnicode must
            // then give 0. Byte 0 gives 0 as well, as a real character.
            EXPECT_EQ(ours, ok ? out : 0) << name << " byte " << b;
        }
        iconv_close(cd);
    }
    // An unknown page still reads ASCII; its upper bytes give 0, in line with the row above where
    // page 932 keeps "a" and "b" and loses what is between them.
    EXPECT_FALSE(IsKnownCodePage(932));
    EXPECT_EQ(SingleByteToUnicode(932, 'A'), U'A');
    EXPECT_EQ(SingleByteToUnicode(932, 0x82), 0u);
}

// ---------------------------------------------------------------------------------------
// RTF from other writers, made at test time.

bool HasProgram(const char* name) {
    // "command -v" is part of the shell and exits with 0 only when the name can be run; its output
    // is thrown away to keep the test log short.
    const std::string command = std::string("command -v ") + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// The RTF another program wrote from the source file, or empty when it failed.
std::string RunConverter(const std::string& command, const std::filesystem::path& output) {
    // Callers assert that the result is not empty before parsing, so a converter that fails is
    // reported as such and not as a wrong text.
    if (std::system(command.c_str()) != 0) return {};
    return test::ReadBytes(output);
}

TEST(RtfFromOtherWriters, Pandoc) {
    if (!HasProgram("pandoc")) GTEST_SKIP() << "pandoc is not installed";
    test::TempDir dir;
    test::WriteBytes(dir / "in.md",
                     "# Заголовок\n\nПривет, **жирный** мир.\n\nВторой *курсивный* абзац, "
                     "ещё ***оба сразу***.\n\nЁлка и щётка.\n");
    // -s makes pandoc write a whole document with its header and font table; without it only a
    // fragment comes out. The single quotes keep a path with blanks in one piece.
    const std::string rtf =
        RunConverter("pandoc -f markdown -t rtf -s -o '" + (dir / "out.rtf").string() + "' '" +
                         (dir / "in.md").string() + "'",
                     dir / "out.rtf");
    ASSERT_FALSE(rtf.empty());
    const auto doc = ReadRtf(rtf);
    // The heading becomes a plain paragraph here, and the Markdown signs must be gone: they live
    // on only as the formats checked below.
    EXPECT_EQ(Texts(doc),
              "Заголовок|Привет, жирный мир.|Второй курсивный абзац, ещё оба сразу.|Ёлка и щётка.");
    ExpectFormatOf(doc, "Заголовок", true, false);
    ExpectFormatOf(doc, "Привет, ", false, false);
    ExpectFormatOf(doc, "жирный", true, false);
    ExpectFormatOf(doc, "курсивный", false, true);
    ExpectFormatOf(doc, "оба сразу", true, true);
    ExpectFormatOf(doc, "Ёлка", false, false);
}

class RtfFromLibreOffice : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running at all.
        if (!HasProgram("soffice")) GTEST_SKIP() << "LibreOffice (soffice) is not installed";
    }
    // Converts a file made here to RTF; soffice keeps its profile in a home of its own.
    std::string Convert(const std::string& name, std::string_view content) {
        test::WriteBytes(dir_ / name, content);
        const auto stem = std::filesystem::path(name).stem().string();
        // soffice names its output after the input's stem, so page.html gives page.rtf in the
        // --outdir folder. If it hangs, timeout ends it after 180 seconds with a non-zero exit,
        // and the result is empty.
        return RunConverter("HOME='" + (dir_ / "home").string() +
                                "' timeout 180 soffice --headless --convert-to "
                                "'rtf:Rich Text Format' --outdir '" +
                                dir_.path().string() + "' '" + (dir_ / name).string() +
                                "' >/dev/null 2>&1",
                            dir_ / (stem + ".rtf"));
    }
    // Holds the input, the output and the soffice home. Each test gets a new fixture object, so no
    // test sees another's files.
    test::TempDir dir_;
};

TEST_F(RtfFromLibreOffice, FromHtml) {
    const std::string rtf =
        Convert("page.html",
                "<html><head><meta charset=\"utf-8\"></head><body>"
                "<p>Привет, <b>жирный</b> мир.</p><p>Второй <i>курсивный</i> абзац.</p>"
                "<p align=\"center\">По центру</p><p align=\"right\">Справа</p>"
                "<p>Строка<br>вторая строка</p></body></html>");
    ASSERT_FALSE(rtf.empty());
    const auto doc = ReadRtf(rtf);
    // A <br> stays inside its paragraph and comes out as "\n", so five <p> elements give five
    // paragraphs.
    EXPECT_EQ(Texts(doc),
              "Привет, жирный мир.|Второй курсивный абзац.|По центру|Справа|Строка\nвторая строка");
    ExpectFormatOf(doc, "Привет", false, false);
    ExpectFormatOf(doc, "жирный", true, false);
    ExpectFormatOf(doc, " мир.", false, false);
    ExpectFormatOf(doc, "курсивный", false, true);
    ASSERT_EQ(doc.paragraphs.size(), 5u);
    EXPECT_EQ(doc.paragraphs[0].format.alignment, RtfAlignment::Left);
    EXPECT_EQ(doc.paragraphs[2].format.alignment, RtfAlignment::Center);
    EXPECT_EQ(doc.paragraphs[3].format.alignment, RtfAlignment::Right);
}

TEST_F(RtfFromLibreOffice, FromText) {
    // A byte-order mark tells LibreOffice the text is UTF-8.
    const std::string rtf = Convert("notes.txt",
                                    "\xEF\xBB\xBFПервая строка текста.\nВторая: «кавычки» и "
                                    "тире — да.\n\nПосле пустой строки.\n");
    ASSERT_FALSE(rtf.empty());
    // Each line of the text file is a paragraph, the blank line an empty one between two bars; the
    // final newline adds none.
    EXPECT_EQ(Texts(ReadRtf(rtf)),
              "Первая строка текста.|Вторая: «кавычки» и тире — да.||После пустой строки.");
}

// ---------------------------------------------------------------------------------------
// The documents the program ships.

TEST(ShippedHelpDocuments, HaveTextAndBoldInRussian) {
    // The path comes from the build, so the test works from any current directory.
    const auto resources = std::filesystem::path(VANTOREL_SOURCE_DIR) / "resources";
    struct Expected {
        const char* file;
        const char* words;  // text the document must hold
    };
    const std::vector<Expected> documents = {
        {"about.rtf", "Vantorel v1.03"},
        {"helpfor.rtf", "«Открыть текстовый файл»"},
        {"abouthtml.rtf", "<a href=\"адрес\">текст</a>"},
    };
    for (const auto& d : documents) {
        SCOPED_TRACE(d.file);
        const auto file = ReadFileBytes(resources / d.file);
        ASSERT_TRUE(file.ok());
        const auto doc = ReadRtf(file.bytes);
        // The text is UTF-8, with two bytes for a Cyrillic letter, so the size compared at the end
        // is in bytes: below 2 * 64535 = 129070.
        const std::string text = Texts(doc);
        EXPECT_NE(text.find(d.words), std::string::npos);
        // The stem without an ending matches the word in its various cases, and it is found only
        // if the Cyrillic was decoded by the right code page.
        EXPECT_NE(text.find("программ"), std::string::npos);
        EXPECT_GT(doc.paragraphs.size(), 5u);
        bool bold = false, italic = false;
        // One bold and one italic run anywhere in the document is enough.
        for (const auto& p : doc.paragraphs)
            for (const auto& r : p.runs) bold |= r.format.bold, italic |= r.format.italic;
        EXPECT_TRUE(bold);
        EXPECT_TRUE(italic);
        // Nothing from the font table or the generator line is shown.
        EXPECT_EQ(text.find("Courier New;"), std::string::npos);
        EXPECT_EQ(text.find("make_help_documents"), std::string::npos);
        // The text fits the viewer's limit.
        EXPECT_LT(text.size(), 2u * 64535u);
    }
}

}  // namespace
}  // namespace vantorel
