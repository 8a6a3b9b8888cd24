// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/html_to_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "commands/conversion_commands.h"
#include "commands/program_state.h"
#include "convert/page_charset.h"
#include "convert/text_to_html.h"
#include "core/files.h"
#include "core/text_buffer.h"
#include "tests/support/fake_ui.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using namespace std::string_literals;
using test::W;

struct Row {
    const char* what;
    std::string page;
    std::string text;
};

TEST(HtmlToText, TextSpansAreNonEmptyPartsOfThePageInOrder) {
    std::string mixed;  // many tags, unclosed "<" at the end, runs of every length
    for (int i = 0; i < 2000; ++i)
        mixed += std::string(i % 5, 'a' + i % 26) + (i % 7 ? "<p>" : "\r\n");
    mixed = "x<html><body>" + mixed + "tail <no end";
    // The pages of tests/examples/html_to_text.txt are checked so by the examples test.
    const std::string pages[] = {mixed, "a<b<c>d>e<", "<<<>>>",         "<html><body><",
                                 "",    "no tags",    " <html>a<body>b"};
    for (const std::string& page : pages) {
        std::string joined;
        const char* after = page.data();  // where the last run ended
        ForEachTextSpan(page, [&](std::string_view run) {
            EXPECT_FALSE(run.empty()) << page;
            EXPECT_GE(run.data(), after) << page;
            EXPECT_LE(run.data() + run.size(), page.data() + page.size()) << page;
            after = run.data() + run.size();
            joined += run;
        });
        EXPECT_EQ(joined, HtmlToText(page)) << page;
    }
}

TEST(HtmlToText, TextNeverOutgrowsItsPage) {
    // Every kept byte comes from the page, in order: the output is a subsequence.
    const std::string pages[] = {"a<b<c>d>e<", "<<<>>>", "<html><body><"};
    for (const std::string& page : pages) {
        const std::string text = HtmlToText(page);
        size_t at = 0;
        for (char c : text) {
            at = page.find(c, at);
            ASSERT_NE(at, std::string::npos) << page;
            ++at;
        }
    }
}

// The text of raw read as a file, through the one-pass path; every piece checked to be a
// non-empty part of raw, in order, the break it writes or, with an "&" still ahead in raw,
// what a reference becomes.
std::string JoinedTextOf(std::string_view raw, PageCharset charset = PageCharset::Windows1251) {
    std::string text;
    const char* after = raw.data();  // where the last piece taken from raw ended
    ForEachTextSpanJoiningLines(
        raw,
        [&](std::string_view piece) {
            EXPECT_FALSE(piece.empty());
            const bool fromRaw = piece.data() >= raw.data() &&
                                 piece.data() + piece.size() <= raw.data() + raw.size();
            if (fromRaw) {
                EXPECT_GE(piece.data(), after);
                after = piece.data() + piece.size();
            } else if (piece != "\r\n") {
                EXPECT_NE(raw.find('&', static_cast<size_t>(after - raw.data())),
                          std::string_view::npos)
                    << piece;
            }
            text += piece;
        },
        charset);
    return text;
}

TEST(HtmlToTextJoiningLines, GivesTheTextOfTheJoinedPage) {
    const Row rows[] = {
        {"empty", "", ""},
        {"only breaks", "\r\n\n\r\r", "\r\n\r\n\r\n\r\n"},
        {"a lone CR and a lone LF around a tag are two breaks", "\r<b>\n", "\r\n\r\n"},
        {"CR LF around a tag", "\r\n<b>\r\n", "\r\n\r\n"},
        {"a CR before a tag, an LF after another", "a\r<b>c<i>\nd", "a\r\nc\r\nd\r\n"},
        {"breaks inside a tag go with it", "a<b\r\n\r\n>c<i\r>\nd<x\n>", "ac\r\nd\r\n"},
        {"LF lines", "<html>\n<body>\n<p>a</p>\nb\n</body>\n</html>\n", "\r\na\r\nb\r\n\r\n\r\n"},
        {"a page ending with a tag gets the final break", "x<html><body>a</body>", "a\r\n"},
        {"a page ending with a lone CR", "x<html><body>a\r", "a\r\n"},
        {"a page ending with a CR after a tag", "x<html><body>a</p>\r", "a\r\n"},
        {"a \"<\" without \">\" keeps its breaks, joined", "x<body>a<i>b < c\nd\re\r\n",
         "ab < c\r\nd\r\ne\r\n"},
        {"a \"<\" at the very end", "x<body>a<", "a<\r\n"},
        {"breaks between \"<\" and a later \">\" go", "x<body>a<\n\r>b", "ab\r\n"},
        {"\"<body\" broken by a line break is no body tag", "x<i>y<bo\ndy>a", "xya\r\n"},
        {"a line break after \"<body\" leaves it a body tag", "x<i>y<body\r>a", "a\r\n"},
        {"\"<body\" right after a lone CR", "\r<BODY>a\n", "a\r\n"},
        {"\"<body\" at the first character is not seen", "<body>\na", "\r\na\r\n"},
        {"NUL bytes are text", "x<body>\0\r\0<b\0>\0\n"s, "\0\r\n\0\0\r\n"s},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(JoinedTextOf(r.page), r.text) << r.what;
        EXPECT_EQ(JoinedTextOf(r.page), HtmlToText(JoinLinesCrLf(r.page))) << r.what;
    }
}

// The text of raw through WriteTextJoiningLines, shared among threads a chunk bytes at a time.
std::string TextInChunksOf(std::string_view raw, size_t chunk, unsigned threads = 3,
                           PageCharset charset = PageCharset::Windows1251) {
    std::string text;
    AppendingSink sink(text);
    WriteTextJoiningLines(raw, sink, {threads, chunk}, charset);
    return text;
}

TEST(HtmlToTextJoiningLines, ThreadsGiveTheSameTextWhereverThePageIsCut) {
    // A page is cut only right after a ">": inside a tag, between a CR and its LF or after a
    // lone CR the text would come out otherwise.
    const Row rows[] = {
        {"tags, text and both kinds of lone break", "x<body>a<b>c\rd<i\r\n>e\nf</i>g\r\n",
         "ac\r\nde\r\nfg\r\n"},
        {"a \">\" in the text, then a CR LF", "x<body>a>b>\r\nc>d", "a>b>\r\nc>d\r\n"},
        {"a \"<\" inside a tag", "x<body>a<b<c>d>e", "ad>e\r\n"},
        {"a \"<\" after the last \">\"", "x<body>a>b<c\rd<e", "a>b<c\r\nd<e\r\n"},
        {"a page ending with a lone CR", "x<body>a>\r", "a>\r\n"},
        {"a page ending with a tag", "x<body>a<b>", "a\r\n"},
        {"no \">\" at all", "x<body a\rb\nc", "<body a\r\nb\r\nc\r\n"},
        {"breaks right after a \">\"", "x<body>>\r\n>\r>\n>\r\r\n", ">\r\n>\r\n>\r\n>\r\n\r\n"},
    };
    for (const Row& r : rows) {
        for (const size_t chunk : {1, 2, 3, 5, 64}) {
            EXPECT_EQ(TextInChunksOf(r.page, chunk), r.text) << r.what << ", chunk " << chunk;
        }
        EXPECT_EQ(TextInChunksOf(r.page, 1, 1), r.text) << r.what << ", one thread";
    }
    // Pieces of lone breaks alone, whose text is twice as long as they are: the most room a
    // piece's text can take. Those much longer than the chunk are made as they are put.
    for (const size_t length : {1, 7, 64, 100, 1000}) {
        std::string page = "x<body>";
        for (int i = 0; i < 10; ++i) page += std::string(length, '\n') + ">";
        page += std::string(length, '\r');
        for (const size_t chunk : {1, 64, 4096})
            EXPECT_EQ(TextInChunksOf(page, chunk, 8), JoinedTextOf(page))
                << length << " lone breaks, chunk " << chunk;
    }
    // Long enough to cross many blocks of 64 bytes in each piece, with a body found late.
    std::string page = "x<html>" + std::string(300, '\r') + "<body>";
    for (int i = 0; i < 3000; ++i)
        page += std::string(i % 97, 'a' + i % 26) + (i % 3 ? "<p>" : i % 5 ? "\r\n" : "\r");
    for (const size_t chunk : {1, 100, 4096})
        EXPECT_EQ(TextInChunksOf(page, chunk, 8), JoinedTextOf(page)) << "chunk " << chunk;
}

struct Decoding {
    const char* what;
    std::string html;         // the text of a page's body
    const char* windows1251;  // its text as the editor holds it, in UTF-8 here
    const char* utf8;         // its text written in UTF-8
};

TEST(HtmlToText, ReferencesBecomeTheirCharacters) {
    const Decoding rows[] = {
        {"named, of characters Windows-1251 has",
         "a&amp;b&lt;c&gt;d&quot;e&nbsp;f&mdash;g&laquo;h&raquo;i&hellip;j&euro;k&AMP;"
         "&DJcy;&numero;&trade;&bdquo;&Ucy;&yicy;",
         "a&b<c>d\"e\u00A0f—g«h»i…j€k&Ђ№™„Уї", "a&b<c>d\"e\u00A0f—g«h»i…j€k&Ђ№™„Уї"},
        {"numeric, of characters Windows-1251 has", "&#1040;&#x439;&#65;&#x0042;&#0067;", "АйABC",
         "АйABC"},
        {"of characters Windows-1251 lacks: kept, or the characters in UTF-8",
         "&alpha; &#8776; &#x2248; &Ascr; &#x1F600;", "&alpha; &#8776; &#x2248; &Ascr; &#x1F600;",
         "α ≈ ≈ \U0001D49C \U0001F600"},
        {"of two characters", "&fjlig; &nvlt; &nGt;", "fj &nvlt; &nGt;", "fj <\u20D2 \u226B\u20D2"},
        {"old names without \";\", the longest that starts the text",
         "&amp &lt3 &copy2024 &notit; &ampx &gt", "& <3 ©2024 ¬it; &x >", "& <3 ©2024 ¬it; &x >"},
        {"other names without \";\" or unknown", "&hellip &alpha &Amp; &foo; AT&T;",
         "&hellip &alpha &Amp; &foo; AT&T;", "&hellip &alpha &Amp; &foo; AT&T;"},
        {"the codes 0x80 to 0x9F as Windows-1252 has them", "&#128;&#x96;&#133;&#x8A;&#x81;&#x9D;",
         "€–…&#x8A;&#x81;&#x9D;", "€–…Š&#x81;&#x9D;"},
        {"code 0, surrogates and codes beyond Unicode",
         "&#0;&#x0;&#xD800;&#56320;&#x110000;&#99999999999;",
         "&#0;&#x0;&#xD800;&#56320;&#x110000;&#99999999999;",
         "&#0;&#x0;&#xD800;&#56320;&#x110000;&#99999999999;"},
        {"U+FEFF, which UTF-8 would read as a byte-order mark", "&#xFEFF;&#65279;",
         "&#xFEFF;&#65279;", "&#xFEFF;&#65279;"},
        {"line breaks, the lines being the page's", "a&#10;b&#13;c&#x0A;d&NewLine;e&Tab;f",
         "a&#10;b&#13;c&#x0A;d&NewLine;e\tf", "a&#10;b&#13;c&#x0A;d&NewLine;e\tf"},
        {"an \"&\" alone", "a & b&; &#; &#x; &#xZ; &#65 &# &", "a & b&; &#; &#x; &#xZ; &#65 &# &",
         "a & b&; &#; &#x; &#xZ; &#65 &# &"},
        // The text holds a character Windows-1251 lacks as "&#N;": an "&" before "#N;" stays.
        {"an \"&\" before what the text reads as a character",
         "&amp;#945; &#38;#8776; &amp;#60; &amp;lt; &amp;amp; &amp;#0945;",
         "&amp;#945; &#38;#8776; &#60; &lt; &amp; &#0945;",
         "&amp;#945; &#38;#8776; &#60; &lt; &amp; &#0945;"},
        {"a reference cut by a tag is none", "&am<b>p; &l<i></i>t;", "&amp; &lt;", "&amp; &lt;"},
        {"next to a \">\" and lone breaks", "a>&amp;>b&lt>c\r&gt;\n&#65;\r\n&quot",
         "a>&>b<>c\r>\nA\r\n\"", "a>&>b<>c\r>\nA\r\n\""},
    };
    for (const Decoding& d : rows) {
        const std::string page = "x<html><body>" + d.html + "</body>";
        EXPECT_EQ(HtmlToText(page), W(d.windows1251)) << d.what;
        const std::string forUtf8 = HtmlToText(page, PageCharset::Utf8);
        EXPECT_EQ(DocumentInCharset(forUtf8, PageCharset::Utf8, DocumentKind::Text), d.utf8)
            << d.what;
        // Every reader gives the same text, the page cut anywhere.
        for (const PageCharset charset : {PageCharset::Windows1251, PageCharset::Utf8}) {
            const std::string text = HtmlToText(page, charset);
            std::string pieces;
            ForEachTextSpan(
                page,
                [&](std::string_view piece) {
                    EXPECT_FALSE(piece.empty()) << d.what;
                    pieces += piece;
                },
                charset);
            EXPECT_EQ(pieces, text) << d.what;
            const std::string joined = HtmlToText(JoinLinesCrLf(page), charset);
            EXPECT_EQ(JoinedTextOf(page, charset), joined) << d.what;
            for (const size_t chunk : {1, 2, 3, 7})
                EXPECT_EQ(TextInChunksOf(page, chunk, 3, charset), joined)
                    << d.what << ", chunk " << chunk;
        }
    }
}

TEST(HtmlToTextJoiningLines, TextForUtf8MayOutgrowThePieces) {
    // "&nGt;" is 5 bytes and its text for UTF-8, "&#8811;&#8402;", 14: more than the room of
    // a slot made for its piece, which is then made when put.
    std::string page = "x<body>";
    for (int i = 0; i < 300; ++i) page += i % 3 ? "&nGt;&nGt;&nGt;>" : "a\r>";
    const std::string text = JoinedTextOf(page, PageCharset::Utf8);
    ASSERT_GT(text.size(), 2 * page.size());
    for (const size_t chunk : {1, 4, 16, 64, 4096})
        EXPECT_EQ(TextInChunksOf(page, chunk, 4, PageCharset::Utf8), text) << "chunk " << chunk;
}

TEST(HtmlToTextJoiningLines, AgreesWithJoiningThenConvertingOnRandomPages) {
    // Short pieces of the bytes that matter, so that breaks, tags and "<body" meet in every
    // way, and pages long enough to cross several blocks of 64 bytes.
    const std::vector<std::string> pieces = {"<",
                                             ">",
                                             "\r",
                                             "\n",
                                             "\r\n",
                                             "b",
                                             "o",
                                             "d",
                                             "y",
                                             "x",
                                             "\0"s,
                                             "<body",
                                             "<BODY",
                                             "<bo",
                                             "dy",
                                             "\r\n\r\n",
                                             std::string(70, 'x'),
                                             "&",
                                             "amp;",
                                             "#",
                                             "x41",
                                             "945;",
                                             "&nGt;",
                                             "&lt",
                                             "&#10;"};
    std::mt19937 rng(20261222);
    for (int round = 0; round < 4000; ++round) {
        const size_t count = rng() % (round % 4 == 0 ? 200 : 40);
        std::string raw;
        for (size_t k = 0; k < count; ++k) raw += pieces[rng() % pieces.size()];
        for (const PageCharset charset : {PageCharset::Windows1251, PageCharset::Utf8}) {
            const std::string text = JoinedTextOf(raw, charset);
            ASSERT_EQ(text, HtmlToText(JoinLinesCrLf(raw), charset)) << testing::PrintToString(raw);
            if (round % 2 == 0) {
                ASSERT_EQ(TextInChunksOf(raw, 1 + round % 9, 3, charset), text)
                    << testing::PrintToString(raw);
            }
        }
        // Whether the page is HTML comes out the same before and after joining.
        const std::string html = (rng() % 2 ? "<html>" : "<HEAD>") + raw;
        for (const std::string& page : {raw, "\n" + html, "x" + html})
            ASSERT_EQ(IsHtmlText(page), IsHtmlText(JoinLinesCrLf(page)))
                << testing::PrintToString(page);
    }
}

// The text of raw, read as coding says, through WriteTextJoiningLines on threads a chunk
// bytes at a time, written by a CharsetWriter for charset through a small buffer.
std::string WrittenTextOf(std::string_view raw, PageCoding coding, PageCharset charset,
                          size_t chunk, unsigned threads) {
    std::string text;
    AppendingSink sink(text);
    CharsetWriter writer(sink, charset, DocumentKind::Text, 64);
    WriteTextJoiningLines(raw, writer, {threads, chunk}, charset, coding);
    writer.finish();
    return text;
}

TEST(HtmlToTextJoiningLines, Utf8PagesGiveTheTextOfThePageDecoded) {
    // A UTF-8 page read a piece at a time gives the text of the page decoded whole, whatever
    // the charset of the text, however it is cut and on any number of threads: its pieces
    // decoded with their tags and references, characters Windows-1251 lacks, a reference
    // whose digits a tag parts ("&#87<b>76;"), the codes 128 to 159, whose references the
    // text reads as characters of Windows-1252, and bytes that are no UTF-8.
    const std::vector<std::string> pieces = {
        "<",        ">",        "\r",    "\n",
        "\r\n",     "слово ",   "ёж",    "x",
        "≈",        "😀",        "<body", "<p>",
        "</p>",     "&",        "#",     "87",
        "76;",      "&#87",     "&amp;", "&#8776;",
        "&nGt;",    "&lt",      "\xD0",  "\xE2\x89",
        "\xC2\x80", "\xC2\x8B", "&amp",  "\xC2\x9F",
        "\x80",     " ",        "<b>",   "яяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяяя",
        "\r\n\r\n"};
    std::mt19937 rng(20260103);
    for (int round = 0; round < 1500; ++round) {
        const size_t count = rng() % (round % 4 == 0 ? 400 : 60);
        std::string raw = round % 3 ? "x<html><body>" : "";
        for (size_t k = 0; k < count; ++k) raw += pieces[rng() % pieces.size()];
        const std::string document = Utf8ToCp1251(raw);
        for (const PageCharset charset : {PageCharset::Windows1251, PageCharset::Utf8}) {
            const std::string text =
                WrittenTextOf(document, PageCoding::Windows1251, charset, 1 << 20, 1);
            for (const auto& [chunk, threads] :
                 {std::pair{size_t{1} << 20, 1u}, {1, 1}, {1 + round % 7, 3}, {64, 8}}) {
                ASSERT_EQ(WrittenTextOf(raw, PageCoding::Utf8, charset, chunk, threads), text)
                    << testing::PrintToString(raw) << ", chunk " << chunk << ", threads " << threads
                    << ", in UTF-8 " << (charset == PageCharset::Utf8);
            }
            // A Windows-1251 page whose text the threads encode.
            ASSERT_EQ(WrittenTextOf(document, PageCoding::Windows1251, charset, 1 + round % 5, 4),
                      text)
                << testing::PrintToString(document);
        }
    }
}

TEST(HtmlToTextJoiningLines, BlockMasksMatchTheBytes) {
    std::mt19937 rng(64);
    // Besides the bytes of interest, those that differ from them by one bit.
    const unsigned char bytes[] = {'<',  '>',  '\r', '\n', '&',  'a',  0,
                                   0xBC, 0xBE, '=',  '?',  0x0E, 0x0B, 0xA6};
    for (int round = 0; round < 500; ++round) {
        unsigned char block[64];
        for (unsigned char& b : block) b = bytes[rng() % sizeof bytes];
        const auto fast = html_to_text_detail::BlockMasksOf(block);
        const auto plain = html_to_text_detail::ScalarBlockMasks(block);
        ASSERT_EQ(fast.lt, plain.lt);
        ASSERT_EQ(fast.gt, plain.gt);
        ASSERT_EQ(fast.cr, plain.cr);
        ASSERT_EQ(fast.lf, plain.lf);
        ASSERT_EQ(fast.amp, plain.amp);
        for (int k = 0; k < 64; ++k) {
            ASSERT_EQ((plain.lt >> k) & 1, block[k] == '<');
            ASSERT_EQ((plain.gt >> k) & 1, block[k] == '>');
            ASSERT_EQ((plain.cr >> k) & 1, block[k] == '\r');
            ASSERT_EQ((plain.lf >> k) & 1, block[k] == '\n');
            ASSERT_EQ((plain.amp >> k) & 1, block[k] == '&');
        }
    }
}

struct Fixture {
    test::TempDir dir;
    TextBuffer editor;
    test::FakeUi ui;
    ProgramState state{editor, ui, Locations::ForProgramDir(dir.path())};

    explicit Fixture(std::string text) {
        editor.setText(text);
        state.DocumentText = "working text";
        state.BodyStart = 7;
        SetUndoText(state, "older snapshot");
        test::WriteBytes(state.locations.previewFile, "preview");
    }
};

TEST(HtmlToTextCommand, ConvertsAPageAfterTakingTheSnapshot) {
    const std::string page =
        "<HTML>\r\n<HEAD>\r\n<TITLE>T</TITLE>\r\n</HEAD>\r\n<body bgcolor=\"#fff\">\r\n"
        "<h2>Heading</h2>\r\n<p>Some &amp; text. </p></body>\r\n</html>";
    Fixture f(page);
    HtmlToTextCommand(f.state);
    EXPECT_EQ(f.editor.text(), "\r\nHeading\r\nSome & text. \r\n");
    EXPECT_EQ(UndoSnapshotText(f.state).value_or(""), page);  // Undo brings the page back
    EXPECT_TRUE(f.ui.notices.empty());
    EXPECT_TRUE(f.ui.statuses.empty());
    // The working text and the recorded body position are not the command's business.
    EXPECT_EQ(f.state.DocumentText, "working text");
    EXPECT_EQ(f.state.BodyStart, 7);
    EXPECT_FALSE(std::filesystem::exists(f.state.locations.previewFile));
}

TEST(HtmlToTextCommand, RefusesWhatIsNotHtml) {
    const std::string texts[] = {
        "",       "plain text <b>bold</b>", "<html> only at the first character<body>x",
        "<head>", W("Просто текст"),
    };
    for (const std::string& text : texts) {
        Fixture f(text);
        HtmlToTextCommand(f.state);
        EXPECT_EQ(f.editor.text(), text);
        ASSERT_EQ(f.ui.notices.size(), 1u) << text;
        EXPECT_EQ(f.ui.notices[0], std::string(kNotHtmlMessage));
        EXPECT_EQ(UndoSnapshotText(f.state).value_or(""), "older snapshot");  // no snapshot taken
        // Asking whether the text is HTML removes the preview even when refusing.
        EXPECT_FALSE(std::filesystem::exists(f.state.locations.previewFile));
    }
}

TEST(HtmlToTextCommand, ConvertHtmlToTextReplacesTheWholeText) {
    // The editor holds Windows-1251: a reference to a character it lacks stays as it is.
    Fixture f("x<HTML><Body>\r\n<p>a&lt;b &alpha; &#8776;</p>\r\nend");
    f.editor.setSelectionStart(3);
    f.editor.setSelectionLength(4);
    ConvertHtmlToText(f.state);
    EXPECT_EQ(f.editor.text(), "\r\na<b &alpha; &#8776;\r\nend");
    EXPECT_EQ(UndoSnapshotText(f.state).value_or(""),
              "older snapshot");  // the snapshot is the flow's
}

TEST(IsHtmlText, SeesTheTagsAfterTheFirstCharacter) {
    const std::pair<std::string, bool> rows[] = {
        {"", false},       {"<html>", false},  {" <html>", true}, {"x</HEAD>", true},
        {"x<Head>", true}, {"x<body>", false}, {"x<head", false},
    };
    for (const auto& [text, html] : rows) EXPECT_EQ(IsHtmlText(text), html) << text;
}

}  // namespace
}  // namespace vantorel
