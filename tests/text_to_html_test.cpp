// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/text_to_html.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "commands/conversion_commands.h"
#include "commands/program_state.h"
#include "convert/page_charset.h"
#include "convert/text_files.h"
#include "core/files.h"
#include "core/text_buffer.h"
#include "tests/support/fake_ui.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using namespace std::string_literals;
using test::W;

struct Converted {
    bool ok = false;
    std::string title;
    std::string body;  // what follows the body tag line, up to the page end
    std::string page;
};

// Converts text and takes the page apart into its title and its body.
Converted Convert(std::string_view text, const ConversionSettings& s = DefaultSettings()) {
    const PageTemplate t = BuildPageTemplate();
    Converted c;
    c.ok = TextToHtmlPage(text, s, t, c.page);
    if (!c.ok) return c;
    const auto titleAt = t.PageHeadStart.size();
    const auto titleEnd = c.page.find("</TITLE>\r\n<META");
    c.title = c.page.substr(titleAt, titleEnd - titleAt);
    const std::string bodyTag = BodyTagLine(t, s);
    const auto bodyAt = c.page.find(bodyTag) + bodyTag.size();
    EXPECT_EQ(c.page.substr(c.page.size() - t.PageEnd.size()), t.PageEnd);
    c.body = c.page.substr(bodyAt, c.page.size() - t.PageEnd.size() - bodyAt);
    return c;
}

// Texts and their pages that are better built than written; the worked examples are in
// tests/examples/text_to_html.txt.
struct Row {
    std::string text;
    std::string title;
    std::string body;
};

void CheckRows(const std::vector<Row>& rows) {
    for (const auto& r : rows) {
        const Converted c = Convert(r.text);
        ASSERT_TRUE(c.ok) << r.text;
        EXPECT_EQ(c.title, r.title) << r.text;
        EXPECT_EQ(c.body, r.body) << r.text;
    }
}

TEST(TextToHtml, RefusesTextWithoutALineBreak) {
    for (const std::string& text : {""s, "one typed line"s, "a\rb\nc"s, "\n\r"s, "x\0y"s}) {
        std::string page = "untouched";
        EXPECT_FALSE(TextToHtmlPage(text, DefaultSettings(), BuildPageTemplate(), page));
        EXPECT_EQ(page, "untouched");
        EXPECT_FALSE(TextFileToPage(text, DefaultSettings(), BuildPageTemplate()));
    }
}

TEST(TextToHtml, BinaryJunkAlwaysGivesAWholePage) {
    std::string junk;
    unsigned state = 12345;
    for (int i = 0; i < 200000; ++i) {
        state = state * 1103515245u + 12345u;
        junk.push_back(static_cast<char>(state >> 16));
        if (i % 97 == 0) junk += "\r\n";
    }
    for (const bool pre : {false, true}) {
        ConversionSettings s = DefaultSettings();
        s.pre = pre;
        const Converted c = Convert(junk, s);
        ASSERT_TRUE(c.ok);
        EXPECT_GT(c.body.size(), junk.size() / 2);
    }
}

TEST(TextToHtml, ShortRemainderAfterTheLastPieceIsConverted) {
    // The first piece runs to the line end after its 9999th character; what is left after it
    // is converted as the last part of the text, however short.
    const std::string a(12000, 'a');
    CheckRows({
        {a + "\r\nxy", "", "<p>" + a + " xy</p>\r\n</p>"},
        {a + "\r\nx", "", "<p>" + a + " x</p>\r\n</p>"},
        {a + ".\r\nxy", "", "<p>" + a + ". </p>\r\n<p>xy</p>\r\n</p>"},
        {a + "\r\n\r\n", "", "<p>" + a + " </p>\r\n</p>"},
    });
}

TEST(TextToHtml, PiecesCutAtTheLineEndAfterTheirLength) {
    // "Head" ends the first piece: with no line after it in the piece it is not a heading,
    // although a blank line stands before it and an empty line after it.
    const std::string a(9995, 'a');
    const std::string b(3000, 'b');
    const std::string text = a + "\r\n\r\nHead\r\n\r\nbody.\r\n" + b + "\r\n";
    ASSERT_GT(text.size(), 12000u);
    CheckRows({{text, "", "<p>" + a + " Head body. </p>\r\n<p>" + b + " </p>"}});
    // The same lines in a text short enough for one piece make a heading and the title.
    const std::string shortText = a + "\r\n\r\nHead\r\n\r\nbody.\r\n";
    CheckRows({{shortText, "Head", "<p>" + a + " </p>\r\n<h2>Head</h2>\r\n<p>body. </p>"}});
}

TEST(TextToHtml, FlagsAndTitleCarryOverFromPieceToPiece) {
    // Three pieces; the paragraph opened in the first goes on into the second, where the
    // heading that gives the title stands; a later heading does not change the title.
    std::string text;
    const std::string line(70, 'w');
    while (text.size() < 11000) text += line + "\r\n";
    text += "\r\nFirst head\r\n\r\n";
    while (text.size() < 21000) text += line + "\r\n";
    text += "\r\nSecond head\r\n\r\nlast.\r\n";
    while (text.size() < 25000) text += line + "\r\n";
    const Converted c = Convert(text);
    ASSERT_TRUE(c.ok);
    EXPECT_EQ(c.title, "First head");
    EXPECT_EQ(c.body.substr(0, 3 + 71), "<p>" + line + " ");
    EXPECT_EQ(c.body.find("<p>", 1), c.body.find("<h2>First head</h2>") + 21);
    EXPECT_NE(c.body.find("</p>\r\n<h2>First head</h2>\r\n<p>" + line + " "), std::string::npos);
    EXPECT_NE(c.body.find("</p>\r\n<h2>Second head</h2>\r\n<p>last. </p>\r\n<p>"),
              std::string::npos);
}

TEST(TextToHtml, TitleFromFarIntoTheText) {
    // The head is written before the body when the title stands near the start; a title
    // found only far on goes in at the end. Both pages read the same.
    std::string filler;
    for (int i = 0; filler.size() < 100000; ++i) filler += "line " + std::to_string(i) + "\r\n";
    for (const std::string& before : {std::string(), filler}) {
        const std::string text = before + "\r\n  Far  \r\n\r\nend.\r\n";
        const Converted c = Convert(text);
        ASSERT_TRUE(c.ok);
        EXPECT_EQ(c.title, "  Far  ") << before.size();
        EXPECT_EQ(c.body.substr(c.body.size() - 26), "<h2>Far</h2>\r\n<p>end. </p>")
            << before.size();
    }
}

TEST(TextToHtml, BigTextLosesNoWord) {
    // A few megabytes of numbered words in paragraphs, headings and divided words.
    std::string text;
    text.reserve(4 << 20);
    int words = 0;
    for (int i = 0; text.size() < (4u << 20); ++i) {
        if (i % 50 == 0) text += "\r\n          Heading\r\n";
        text += W("  Слово") + std::to_string(words) + " w" + std::to_string(words + 1) +
                (i % 3 == 0 ? "-\r\n" : ".\r\n");
        words += 2;
    }
    const Converted c = Convert(text);
    ASSERT_TRUE(c.ok);
    for (int w : {0, 1, 12345, words / 2, words - 1})
        EXPECT_NE(c.body.find(std::to_string(w)), std::string::npos) << w;
    EXPECT_EQ(c.page.substr(c.page.size() - 20), "</p></body>\r\n</html>");
}

struct Flow {
    test::TempDir dir;
    TextBuffer editor;
    test::FakeUi ui;
    ProgramState state{editor, ui, Locations::ForProgramDir(dir.path())};
    Flow() {
        state.settings = DefaultSettings();
        state.pageTemplate = BuildPageTemplate();
    }
    void preview() { test::WriteBytes(state.locations.previewFile, "old"); }
    bool previewGone() const { return !std::filesystem::exists(state.locations.previewFile); }
};

TEST(TextToHtml, ButtonConvertsTheEditorsText) {
    Flow f;
    f.state.SourceFileName = "/home/u/story.txt";
    f.editor.setText("\r\nTitle\r\n\r\nBody text.\r\n");
    f.preview();
    TextToHtmlCommand(f.state);
    const Converted expected = Convert("\r\nTitle\r\n\r\nBody text.\r\n");
    EXPECT_EQ(f.editor.text(), expected.page);
    EXPECT_EQ(f.state.DocumentText, expected.page);
    EXPECT_EQ(UndoSnapshotText(f.state).value_or(""), "\r\nTitle\r\n\r\nBody text.\r\n");
    EXPECT_TRUE(f.previewGone());
    EXPECT_EQ(f.ui.statuses,
              (std::vector<std::string>{"Обработка текста файла /home/u/story.txt размером 23 байт",
                                        "Ожидание"}));
    EXPECT_TRUE(f.ui.notices.empty());
    EXPECT_EQ(f.state.BodyStart, static_cast<Pos>(expected.page.find("<body")));
    EXPECT_EQ(f.ui.progress.back(), 0);
}

TEST(TextToHtml, ButtonSaysHowTheTextWasCutIntoParagraphs) {
    const struct {
        ParagraphConvention convention;
        bool pre;
        std::string text;
        std::string said;  // "": the field cleared
    } rows[] = {
        {ParagraphConvention::Auto, false, "Title\r\n\r\nBody text.\r\n", "Абзацы: красная строка"},
        {ParagraphConvention::Auto, false, "A.\r\n\r\nB.\r\n\r\nC.\r\n", "Абзацы: пустая строка"},
        {ParagraphConvention::Blank, false, "A.\r\nB.\r\n", "Абзацы: строка — абзац"},
        {ParagraphConvention::Indent, false, "A.\r\n\r\nB.\r\n\r\nC.\r\n",
         "Абзацы: красная строка"},
        {ParagraphConvention::Blank, true, "A.\r\n\r\nB.\r\n", ""},
    };
    for (const auto& r : rows) {
        Flow f;
        f.state.settings.paragraphs = r.convention;
        f.state.settings.pre = r.pre;
        f.editor.setText(r.text);
        TextToHtmlCommand(f.state);
        EXPECT_EQ(f.ui.paragraphsTexts, std::vector<std::string>{r.said}) << r.text;
        // The status line's own texts are as they were.
        EXPECT_EQ(f.ui.statuses.back(), "Ожидание");
    }
    // A refused text says nothing of paragraphs.
    Flow f;
    f.editor.setText("one line");
    TextToHtmlCommand(f.state);
    EXPECT_TRUE(f.ui.paragraphsTexts.empty());
}

TEST(TextToHtml, ButtonRefusesHtmlAndChangesNothing) {
    Flow f;
    f.editor.setText("x<HTML>\r\n");
    f.state.BodyStart = 7;
    TextToHtmlCommand(f.state);
    EXPECT_EQ(f.ui.notices, std::vector<std::string>{"Этот текст является текстом HTML!"});
    EXPECT_EQ(f.editor.text(), "x<HTML>\r\n");
    EXPECT_FALSE(UndoSnapshotTaken(f.state));
    EXPECT_TRUE(f.ui.statuses.empty());
    EXPECT_EQ(f.state.BodyStart, 7);
}

TEST(TextToHtml, ButtonOnTextWithoutALineBreak) {
    Flow f;
    f.editor.setText("one line");
    f.preview();
    TextToHtmlCommand(f.state);
    EXPECT_EQ(f.ui.notices, std::vector<std::string>{"Этот текст не годится для перевода в HTML"});
    EXPECT_EQ(f.editor.text(), "one line");
    EXPECT_EQ(UndoSnapshotText(f.state).value_or(""), "one line");
    EXPECT_TRUE(f.previewGone());
    EXPECT_EQ(f.ui.statuses,
              (std::vector<std::string>{"Обработка текста файла  размером 8 байт", "Ожидание"}));
    EXPECT_EQ(f.state.BodyStart, -1);
}

TEST(TextToHtml, ButtonMakesLinksFromTheNewPagesBodyTag) {
    // The first line is a heading by blank lines and gives the title: its address is linked
    // in the body, not in the title.
    const std::string text =
        "\r\nhttp://t.ru\r\n\r\nsee http://a.ru/x here\r\nmail mailto:me@a.ru\r\n";
    const std::string linked =
        "<h2><a href=\"http://t.ru\">http://t.ru</a></h2>\r\n"
        "<p>see <a href=\"http://a.ru/x\">http://a.ru/x</a> here mail "
        "<a href=\"mailto:me@a.ru\">mailto:me@a.ru</a> </p></body>";
    // Whatever position an earlier page left: none after start-up, one from a page with a
    // longer head, one beyond this page's end.
    for (const Pos before : {Pos{0}, Pos{700}, Pos{100000}, Pos{-1}}) {
        Flow f;
        f.state.settings.check2 = true;
        f.state.BodyStart = before;
        f.editor.setText(text);
        TextToHtmlCommand(f.state);
        const std::string page = f.editor.text();
        EXPECT_NE(page.find(linked), std::string::npos) << before;
        EXPECT_NE(page.find("<TITLE>http://t.ru</TITLE>"), std::string::npos) << before;
        EXPECT_EQ(f.state.BodyStart, FindBody(f.editor));
        EXPECT_EQ(f.state.BodyStart, static_cast<Pos>(page.find("<body")));
        // The working text keeps the page as converted; the caret follows the last link.
        EXPECT_EQ(f.state.DocumentText, Convert(text).page);
        EXPECT_EQ(f.editor.selectionStart(),
                  static_cast<Pos>(page.find("mailto:me@a.ru</a>") + 18));
    }
    // A refused text still gets its links, from its start; an address at its very first
    // character is not linked, the ones after it are.
    const struct {
        std::string text, linked;
    } refused[] = {
        {" http://x.ru y", " <a href=\"http://x.ru\">http://x.ru</a> y"},
        {"http://a.b c http://d.e f", "http://a.b c <a href=\"http://d.e\">http://d.e</a> f"},
    };
    for (const auto& r : refused) {
        Flow f;
        f.state.settings.check2 = true;
        f.state.BodyStart = 5;
        f.editor.setText(r.text);
        TextToHtmlCommand(f.state);
        EXPECT_EQ(f.editor.text(), r.linked);
        EXPECT_EQ(f.state.BodyStart, -1);
        EXPECT_EQ(f.editor.selectionStart(), static_cast<Pos>(r.linked.rfind("</a>") + 4));
    }
}

TEST(TextToHtml, ConvertShowsProgressBelowAHundredThenZero) {
    Flow f;
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "line " + std::to_string(i) + ".\r\n";
    f.state.DocumentText = text;
    ASSERT_TRUE(ConvertTextToHtml(f.state));
    ASSERT_GE(f.ui.progress.size(), 10u);
    for (size_t i = 0; i + 1 < f.ui.progress.size(); ++i) {
        EXPECT_LT(f.ui.progress[i], 100);
        EXPECT_GE(f.ui.progress[i], 0);
        if (i > 0) {
            EXPECT_GT(f.ui.progress[i], f.ui.progress[i - 1]);
        }
    }
    EXPECT_EQ(f.ui.progress.back(), 0);

    // Preformatted mode leaves the progress bar alone; a short text has no divisor.
    Flow g;
    g.state.settings.pre = true;
    g.state.DocumentText = text;
    ASSERT_TRUE(ConvertTextToHtml(g.state));
    EXPECT_TRUE(g.ui.progress.empty());
    Flow h;
    h.state.DocumentText = "a\r\n";
    ASSERT_TRUE(ConvertTextToHtml(h.state));
    EXPECT_EQ(h.ui.progress, std::vector<int>{0});
}

TEST(TextToHtml, ConvertSnapshotsTheEditorAndKeepsARefusedText) {
    Flow f;
    f.editor.setText("editor text");
    f.state.DocumentText = "no line break";
    f.preview();
    EXPECT_FALSE(ConvertTextToHtml(f.state));
    EXPECT_EQ(f.state.DocumentText, "no line break");
    EXPECT_EQ(UndoSnapshotText(f.state).value_or(""), "editor text");
    EXPECT_TRUE(f.previewGone());
    EXPECT_EQ(f.ui.notices.size(), 1u);
}

TEST(TextToHtml, HiddenMenuItemConvertsDocumentTextOnly) {
    Flow f;
    f.editor.setText("editor\r\n");
    f.state.DocumentText = "working\r\n";
    ConvertDocumentTextCommand(f.state);
    EXPECT_EQ(f.editor.text(), "editor\r\n");
    EXPECT_EQ(UndoSnapshotText(f.state).value_or(""), "editor\r\n");
    EXPECT_EQ(f.state.DocumentText, Convert("working\r\n").page);

    Flow g;
    g.editor.setText(" <head>");
    g.state.DocumentText = "working\r\n";
    ConvertDocumentTextCommand(g.state);
    EXPECT_EQ(g.ui.notices, std::vector<std::string>{"Этот текст является текстом HTML!"});
    EXPECT_EQ(g.state.DocumentText, "working\r\n");
    EXPECT_FALSE(UndoSnapshotTaken(g.state));
}

TEST(TextToHtml, TextFileToPageLinksFromTheBodyTagWhenAsked) {
    const PageTemplate t = BuildPageTemplate();
    ConversionSettings s = DefaultSettings();
    // The address in the heading gives the title; the title is never linked.
    const std::string text = "\r\nhttp://t.ru\r\n\r\nftp://f.ru/a b\r\n";
    EXPECT_EQ(*TextFileToPage(text, s, t), Convert(text).page);
    s.check2 = true;
    const std::string page = *TextFileToPage(text, s, t);
    EXPECT_NE(page.find("<TITLE>http://t.ru</TITLE>"), std::string::npos);
    EXPECT_NE(page.find("<h2><a href=\"http://t.ru\">http://t.ru</a></h2>\r\n"
                        "<p><a href=\"ftp://f.ru/a\">ftp://f.ru/a</a> b </p></body>"),
              std::string::npos);
}

// ---------------------------------------------------------------------------------------
// The streamed page of a text as a file holds it, against the page of its joined text.

// Collects a streamed page and the sizes of its pieces.
class PageCollector final : public PageSink {
public:
    void write(std::string_view piece) override {
        EXPECT_FALSE(piece.empty());
        page.append(piece);
        largest = std::max(largest, piece.size());
    }
    std::string page;
    size_t largest = 0;
};

// The settings a streamed page is checked with: each flag that changes the page on its own,
// and all of them together.
std::vector<ConversionSettings> SettingsToCompare() {
    std::vector<ConversionSettings> all(7, DefaultSettings());
    all[1].pre = true;
    all[2].check2 = true;
    all[3].check4 = true;
    all[4].check5 = true;
    all[5].bgimage = "/p/bg.gif";
    for (ConversionSettings* s : {&all[6]}) {
        s->check2 = s->check4 = s->check5 = true;
        s->bgimage = "/p/bg.gif";
    }
    all.push_back(all[6]);
    all.back().pre = true;
    // The options for texts of today, each on its own and all together, with links and in
    // preformatted mode.
    for (const auto option : {&ConversionSettings::typography, &ConversionSettings::escape}) {
        all.push_back(DefaultSettings());
        all.back().*option = true;
    }
    for (const auto paragraphs : {ParagraphConvention::Indent, ParagraphConvention::Blank}) {
        all.push_back(DefaultSettings());
        all.back().paragraphs = paragraphs;
    }
    ConversionSettings today = all[6];
    today.paragraphs = ParagraphConvention::Blank;
    today.typography = today.escape = true;
    all.push_back(today);
    today.check4 = today.check5 = false;
    all.push_back(today);
    today.pre = true;
    all.push_back(today);
    return all;
}

// Streams raw through buffers of each size and expects the page TextFileToPage gives for the
// joined text, and the joined text's length.
void ExpectStreamedAsJoined(std::string_view raw, const std::vector<size_t>& buffers) {
    const PageTemplate t = BuildPageTemplate();
    const std::string joined = JoinLinesCrLf(raw);
    for (const ConversionSettings& s : SettingsToCompare()) {
        const std::optional<std::string> expected = TextFileToPage(joined, s, t);
        for (const size_t buffer : buffers) {
            PageCollector sink;
            const std::optional<size_t> length = StreamTextFilePage(raw, s, t, sink, buffer);
            ASSERT_EQ(length.has_value(), expected.has_value()) << testing::PrintToString(raw);
            if (!expected) {
                EXPECT_TRUE(sink.page.empty());
                continue;
            }
            EXPECT_EQ(*length, joined.size());
            ASSERT_EQ(sink.page, *expected)
                << "text " << testing::PrintToString(raw) << ", buffer " << buffer << ", pre "
                << s.pre << ", links " << s.check2 << ", breaks " << s.check4 << ", spaces "
                << s.check5 << ", paragraphs " << static_cast<int>(s.paragraphs) << ", typography "
                << s.typography << ", escape " << s.escape;
            EXPECT_LE(sink.largest, std::max(buffer, raw.size() + 4096));
        }
    }
}

TEST(TextToHtmlStream, AnyLineEndsGiveThePageOfTheJoinedText) {
    // Lone CRs and LFs among CR LF: the lines, blank lines, headings, sentence ends, divided
    // words and addresses come out as from the text joined with CR LF, whatever buffer the
    // page goes through (the links may be cut anywhere by a small one).
    const std::vector<std::string> texts = {
        "x",
        "\r",
        "\n",
        "\r\n",
        "\n\r",
        "\r\r\n",
        "one line",
        "a\rb\nc\r\nd",
        "ends with a lone CR\r",
        "ends with a lone LF\n",
        "\r\nTitle\r\r\n\r\nBody text.\r\n",
        "\n\nTitle\n\nBody text.\n",
        "\r\rTitle\r\rBody text.\r",
        "Brutal.\r\r\n\t\t-- Author\r\r\n%\r\nNext \r\r\nline\r\n",
        W("Конец.\rпродолжение\nНовый абзац.\r\nслово-\rперенос\n  отступ\r\n") + "x",
        "          centred\r\r\nplain\n\n\n\nafter blanks\r\r\r\r",
        "   \r  \n \r\n",
        "see http://a.ru/x here\rmail mailto:me@a.ru\nftp://f.ru/a b\r\n",
        "HTTP://UP.RU and hTtP://mixed.ru<b>\rhttp://\nhttp://short",
        "http://a.ru/http://b.ru ftp://c.ru/mailto:d@e.ru\r\n",
        "at the end http://x.ru/abc",
        "\"q\" - <b>&amp; & x...\r\n  \r\n\"in\n\"nested \"deep\"\" --\rend -\r\n",
        "  \r\nHead\r\n \r\nbody\n   ",
        "x\r\n   \nHead\r   \r\n\r\n          one\n\n          two\nthree\r\n   ",
        "<http://a.ru/x>, \"mailto:m@a.ru\".\r\nhttp://b.ru/(c)).\nhttp://c.ru&lt;http://d.ru",
        "zero\0byte\r\n\0\r\0\n"s,
    };
    for (const std::string& text : texts) ExpectStreamedAsJoined(text, {1, 2, 3, 7, 64, 1 << 20});
}

TEST(TextToHtmlStream, PiecesAreCutWhereTheJoinedTextIsCut) {
    // The conversion cuts a long text into pieces at the line end after 9,999 characters of
    // the joined text, and a remainder of 12,000 or fewer is one piece: each lone break before
    // a cut moves it by one character. Headings and blank lines stand on either side of it.
    const std::string line(61, 'w');
    for (const char* lone : {"\r", "\n", "\r\n"}) {
        for (int shift = 0; shift < 6; ++shift) {
            std::string text;
            for (int i = 0; i < shift; ++i) text += "a" + std::string(lone);
            while (text.size() < 9960) text += line + ".\r\n";
            text += "\r\nHead\r\n\r\nbody" + std::string(lone) + "\r\n\r\n";
            while (text.size() < 11990 + 2 * static_cast<size_t>(shift))
                text += "v" + std::string(lone);
            text += "\r\nTail head\r\n\r\n" + line + "-" + std::string(lone) + "end.";
            ExpectStreamedAsJoined(text, {13, 1 << 20});
        }
    }
}

TEST(TextToHtmlStream, OnlyAnEmptyTextIsRefused) {
    PageCollector sink;
    EXPECT_FALSE(StreamTextFilePage("", DefaultSettings(), BuildPageTemplate(), sink));
    EXPECT_TRUE(sink.page.empty());
    // A text without a line break gets one when its lines are joined.
    ASSERT_TRUE(StreamTextFilePage("one line", DefaultSettings(), BuildPageTemplate(), sink));
    EXPECT_NE(sink.page.find("<p>one line </p></body>"), std::string::npos);
}

TEST(TextToHtmlStream, MetaTagsInTheTextAreDeclaredWhereverTheyStand) {
    // A META tag typed in the text is part of the page, and a page written in a charset names
    // it in each of its declarations, whatever buffers the page goes through: here the tag
    // stands in the first line, past the first buffers, across a 64-byte block, and made by
    // joining a divided word ("<-" at a line end, the next line's blanks trimmed).
    const std::string filler = "Plain line of the text.\r\n";
    const std::string tag = "<meta charset=koi8-r>";
    std::vector<std::string> texts = {
        tag + "\r\n" + filler,
        filler + filler + filler + "see " + tag + " here\r\n" + filler,
        std::string(63, 'a') + tag + "\r\n",
        std::string(62, 'a') + "\r<META http-equiv=Content-Type content='text/html; charset=x'>",
        filler + "word<-\r\n   meta charset=koi8-r>\r\n" + filler,
        filler + "word<-\rMETA charset=koi8-r>\n",
        filler + "no tag: <b>, <p>, < meta charset=koi8-r>, a<-b\r\n" + filler,
    };
    const PageTemplate t = BuildPageTemplate();
    for (const std::string& raw : texts) {
        const std::string joined = JoinLinesCrLf(raw);
        for (ConversionSettings s : SettingsToCompare()) {
            for (const PageCharset charset : {PageCharset::Windows1251, PageCharset::Utf8}) {
                const std::string expected =
                    DocumentInCharset(*TextFileToPage(joined, s, t), charset);
                for (const size_t buffer : {1, 7, 64, 100, 1 << 20}) {
                    PageCollector sink;
                    CharsetWriter writer(sink, charset);
                    ASSERT_TRUE(StreamTextFilePage(raw, s, t, writer, buffer));
                    writer.finish();
                    ASSERT_EQ(sink.page, expected)
                        << "text " << testing::PrintToString(raw) << ", buffer " << buffer
                        << ", spaces " << s.check5 << ", pre " << s.pre;
                }
            }
        }
    }
}

TEST(TextToHtmlStream, ThreadsMakeThePageOneThreadMakes) {
    // The body made by threads, a chunk of pieces each, is the body one thread makes: chunks
    // that begin with blank lines, with headings, after a sentence that goes on, inside a long
    // run of blank lines (chunks of nothing else), inside a paragraph whose quotes stay open
    // over a whole piece, before a long line of blanks, with lone CRs and LFs and a last line
    // without a break, with addresses, links and tags left open over lines; with every
    // setting that changes the body, through small buffers. The text is given in
    // Windows-1251 and in UTF-8 (with characters Windows-1251 lacks), and the page is written
    // as it is made, in Windows-1251, whose declarations the META tags in the text get, and in
    // UTF-8, which the threads encode.
    const std::vector<std::string> parts = {
        "Слово за словом идёт строка. ",
        "продолжение строки, ",
        "Sentence ends here.",
        "divided wo-",
        "  indented",
        "          centred heading",
        "http://x.ru/a ",
        // Addresses and tags of the text that the links meet across lines and chunks.
        "http:",
        "//y.ru/b",
        "www.",
        "me@z.ru",
        "<a href=\"http://q.ru/\">",
        "</a> ",
        "<b ",
        "> ",
        "\r\n",
        "\r\n",
        "\r\n",
        "\r",
        "\n",
        "\r\r\n",
        "\r\n\r\n",
        "\r\n\r\nHeading\r\n\r\n",
        "   ",
        "<meta charset=koi8-r>",
        "a<-",
        "<",
        "meta charset=koi8-r>",
        "\"в кавычках ",
        "\" ",
        "(\"",
        " - ",
        "...",
        "&#87-\r\n76; ",
        "≈ 😀 ",
    };
    std::string openQuotes;  // a paragraph longer than a piece, each line opening a quote
    for (int i = 0; i < 2000; ++i) openQuotes += "\"ab cd\r\n";
    // A line of blanks before a word: the line before it learns that it is not blank only
    // far on.
    const std::vector<std::string> runs = {std::string(30000, '\n'), std::string(500, '\r'),
                                           std::string(13000, 'x') + "\r\n", openQuotes,
                                           std::string(20000, ' ') + "word\r\n"};
    const PageTemplate t = BuildPageTemplate();
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::string utf8 = seed % 2 ? "" : "\r\n\r\nTitle\r\n\r\n";
        unsigned state = seed;
        while (utf8.size() < 400000) {
            state = state * 1103515245u + 12345u;
            if ((state >> 8) % 997 == 0)
                utf8 += runs[(state >> 20) % runs.size()];
            else
                utf8 += parts[(state >> 16) % parts.size()];
        }
        if (seed % 3 == 0) utf8 += "last line without a break";
        const std::string text = W(utf8);
        for (const ConversionSettings& s : SettingsToCompare()) {
            enum class Writer { None, Windows1251, Utf8 };
            const auto make = [&](std::string_view bytes, TextCoding coding,
                                  const StreamThreads& threads, Writer writer) {
                PageCollector page;
                CharsetWriter written(
                    page, writer == Writer::Utf8 ? PageCharset::Utf8 : PageCharset::Windows1251);
                PageSink& sink = writer != Writer::None ? static_cast<PageSink&>(written) : page;
                const std::optional<size_t> length =
                    StreamTextFilePage(bytes, s, t, sink, 4096, threads, coding);
                written.finish();
                return std::make_pair(length, page.page);
            };
            for (const Writer writer : {Writer::None, Writer::Windows1251, Writer::Utf8}) {
                const auto one = make(text, TextCoding::Windows1251, StreamThreads{}, writer);
                ASSERT_TRUE(one.first);
                for (const TextCoding coding : {TextCoding::Windows1251, TextCoding::TextFile}) {
                    for (const StreamThreads threads :
                         {StreamThreads{}, StreamThreads{2, 1}, StreamThreads{3, 15000},
                          StreamThreads{8, 50000}}) {
                        const bool inUtf8 = coding == TextCoding::TextFile;
                        if (!inUtf8 && threads.threads == 1) continue;
                        const auto many = make(inUtf8 ? utf8 : text, coding, threads, writer);
                        ASSERT_EQ(many.first, one.first);
                        ASSERT_EQ(many.second, one.second)
                            << "seed " << seed << ", threads " << threads.threads << ", chunk "
                            << threads.chunk << ", from UTF-8 " << inUtf8 << ", writer "
                            << static_cast<int>(writer) << ", pre " << s.pre << ", links "
                            << s.check2 << ", breaks " << s.check4 << ", spaces " << s.check5
                            << ", paragraphs " << static_cast<int>(s.paragraphs) << ", typography "
                            << s.typography << ", escape " << s.escape;
                    }
                }
            }
        }
    }
}

TEST(TextToHtmlStream, ChunksOfUtf8ReadOnAsFarAsTheirLastLineNeeds) {
    // A chunk's last line is known by what follows it: the next line blank or not, which a
    // long line of blanks tells only at its end, and how much text is left. The chunk after
    // the first begins right at such a line; the threads decode a chunk and read on after it.
    const PageTemplate t = BuildPageTemplate();
    constexpr size_t kChunk = 10000;  // chunks are cut after the first break from here on
    std::string start;
    while (start.size() < kChunk - 100) start += "Строка текста, в ней слова.\r\n";
    start += std::string(200, 'x') + "\r\n";  // the break that ends the first chunk
    const std::string rests[] = {
        std::string(30000, ' ') + "слово\r\nещё строка.\r\n",
        std::string(30000, ' ') + "\r\n\r\nещё строка.\r\n",
        std::string(30000, ' '),
        std::string(30000, ' ') + "\r",
        "Короткий хвост.",
    };
    for (const std::string& rest : rests) {
        const std::string utf8 = start + rest + "\r\n" + start + rest;
        for (ConversionSettings s : SettingsToCompare()) {
            for (const auto paragraphs : {ParagraphConvention::Blank, ParagraphConvention::Auto}) {
                s.paragraphs = paragraphs;
                PageCollector one, many;
                const auto length = StreamTextFilePage(W(utf8), s, t, one);
                EXPECT_EQ(StreamTextFilePage(utf8, s, t, many, kPageStreamBuffer, {2, kChunk},
                                             TextCoding::TextFile),
                          length);
                ASSERT_EQ(many.page, one.page)
                    << testing::PrintToString(rest.substr(rest.size() - 20)) << ", pre " << s.pre
                    << ", paragraphs " << static_cast<int>(paragraphs);
            }
        }
    }
}

TEST(TextToHtmlStream, PiecesOfUtf8EndWhereThoseOfItsTextEnd) {
    // The pieces of UTF-8 text are found by counting what its blocks decode to; a piece may end
    // in a block that begins with the LF of a CR LF, a letter's second byte or a lone break,
    // which lines of every length bring to every place. Each piece is a chunk of its own.
    const PageTemplate t = BuildPageTemplate();
    for (size_t length = 1; length <= 40; ++length) {
        std::string line;
        while (line.size() < length) line += line.size() % 3 ? "ж" : "a";
        for (const std::string_view end : {"\r\n", "\n", "\r"}) {
            std::string utf8;
            for (int i = 0; utf8.size() < 60000; ++i)
                utf8 += line + (i % 5 ? "." : "") + std::string(end);
            for (const ConversionSettings& s : SettingsToCompare()) {
                PageCollector one, many;
                const auto expected = StreamTextFilePage(W(utf8), s, t, one);
                ASSERT_EQ(StreamTextFilePage(utf8, s, t, many, kPageStreamBuffer, {2, 1},
                                             TextCoding::TextFile),
                          expected);
                ASSERT_EQ(many.page, one.page)
                    << "lines of " << length << ", pre " << s.pre << ", breaks " << s.check4;
            }
        }
    }
    // The first piece's end counted to a block of 256 bytes that begins with the LF of a
    // CR LF: 241 letters of two bytes and 9757 bytes of one before the CR make it the 10240th
    // byte, and its line ends a byte short of a piece, so the piece ends with the next line.
    std::string utf8;
    for (int i = 0; i < 241; ++i) utf8 += "ж";
    utf8 += "\r\n";
    for (int i = 0; i < 195; ++i) utf8 += std::string(48, 'x') + "\r\n";
    utf8 += "xxxx.";
    ASSERT_EQ(utf8.size(), 10239u);
    for (int i = 0; i < 400; ++i) utf8 += "\r\nжили были.";
    ConversionSettings indents = DefaultSettings();
    indents.paragraphs = ParagraphConvention::Indent;
    PageCollector one, many;
    StreamTextFilePage(W(utf8), indents, t, one);
    StreamTextFilePage(utf8, indents, t, many, kPageStreamBuffer, {2, 1}, TextCoding::TextFile);
    EXPECT_EQ(many.page, one.page);
}

TEST(TextToHtmlStream, TextFileBytesGiveThePageOfTheTextTheyRead) {
    // Read as a text file is read: the page of TextFromFileBytes, on one thread or many. UTF-8
    // with or without its mark, and in any layout; a text that is no UTF-8 for a byte at its
    // very end, or in the middle of a letter, is Windows-1251; a mark alone is an empty text.
    std::string utf8;
    for (int i = 0; i < 4000; ++i)
        utf8 += i % 9 ? "Строка «текста» ≈ в UTF-8, \"кавычки\".\n" : "\nГлава\n\n";
    const std::string texts[] = {
        utf8,
        "\xEF\xBB\xBF" + utf8,
        utf8 + "\xE0",
        utf8.substr(0, utf8.size() / 2 + 1) + "\n" + utf8,
        "\xEF\xBB\xBF",
        "",
        W("Строка в Windows-1251.\r\n"),
        "plain ASCII\n",
    };
    const PageTemplate t = BuildPageTemplate();
    for (const std::string& bytes : texts) {
        for (ConversionSettings s : SettingsToCompare()) {
            const std::string text = TextFromFileBytes(bytes, s.check1);
            const std::optional<std::string> expected = TextFileToPage(text, s, t);
            for (const StreamThreads threads : {StreamThreads{}, StreamThreads{4, 20000}}) {
                PageCollector page;
                const std::optional<size_t> length = StreamTextFilePage(
                    bytes, s, t, page, kPageStreamBuffer, threads, TextCoding::TextFile);
                ASSERT_EQ(length.has_value(), expected.has_value());
                if (!expected) continue;
                EXPECT_EQ(*length, text.size());
                ASSERT_EQ(page.page, *expected)
                    << testing::PrintToString(bytes.substr(0, 40)) << ", threads "
                    << threads.threads << ", pre " << s.pre << ", paragraphs "
                    << static_cast<int>(s.paragraphs);
            }
        }
    }
}

TEST(TextToHtmlStream, BigTextsWithMixedLineEnds) {
    // Megabytes of words, lines, blank lines, headings and addresses with every kind of line
    // end: many buffers, pieces and blocks of the line-end search go by.
    std::string text;
    unsigned state = 7;
    const std::vector<std::string> parts = {
        W("слово "),  "word ",        ". ",          "! ",       "-",    "  ",
        "          ", "http://x.ru/", " mailto:a@b", "\r\n",     "\r\n", "\r",
        "\n",         "\r\r\n",       "\n\r",        "\r\n\r\n", W("я"),
    };
    while (text.size() < (3u << 20)) {
        state = state * 1103515245u + 12345u;
        text += parts[(state >> 16) % parts.size()];
    }
    ExpectStreamedAsJoined(text, {4096, 1 << 20});
    // One line longer than the buffer, and one page of it.
    ExpectStreamedAsJoined(std::string(100000, 'a') + " http://" + std::string(70000, 'b'),
                           {1000, 1 << 20});
}

}  // namespace
}  // namespace vantorel
