// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/links.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "commands/conversion_commands.h"
#include "commands/program_state.h"
#include "commands/selection_commands.h"
#include "core/text_buffer.h"
#include "tests/support/fake_ui.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

// The links the pass makes: to the address itself, to "http://" and a "www." address, to
// "mailto:" and an e-mail address.
std::string L(const std::string& address) {
    return "<a href=\"" + address + "\">" + address + "</a>";
}
std::string Www(const std::string& address) {
    return "<a href=\"http://" + address + "\">" + address + "</a>";
}
std::string Mail(const std::string& address) {
    return "<a href=\"mailto:" + address + "\">" + address + "</a>";
}

TEST(Links, LinkForWrapsTheAddressTwice) {
    EXPECT_EQ(LinkFor("http://a.ru"), "<a href=\"http://a.ru\">http://a.ru</a>");
    EXPECT_EQ(LinkFor("me@a.ru", "mailto:"), "<a href=\"mailto:me@a.ru\">me@a.ru</a>");
    EXPECT_EQ(LinkFor("a\r\n<b>"), "<a href=\"a\r\n<b>\">a\r\n<b></a>");
}

struct Row {
    std::string text;
    Pos start;
    std::string expected;
};

void CheckRows(const std::vector<Row>& rows) {
    for (const auto& r : rows) {
        EXPECT_EQ(MarkUpLinksInText(r.text, r.start), r.expected) << r.text;
        std::string inPlace = r.text;
        EXPECT_EQ(MarkUpLinksInPlace(inPlace, r.start) != 0, r.expected != r.text) << r.text;
        EXPECT_EQ(inPlace, r.expected) << r.text;
    }
}

// Where an address of a prefix begins and ends, as the links of old made them.
TEST(Links, PrefixedAddresses) {
    CheckRows({
        {"x http://a.ru/b c", 0, "x " + L("http://a.ru/b") + " c"},
        {"x https://a.ru/b c", 0, "x " + L("https://a.ru/b") + " c"},
        // Ended by the "<" of a closing tag, or by whichever of blank and "<" comes first.
        {"<p>http://a.ru/x</p>", 0, "<p>" + L("http://a.ru/x") + "</p>"},
        {"<p>ftp://a.ru/x<br> y", 0, "<p>" + L("ftp://a.ru/x") + "<br> y"},
        // The prefix in capitals is found, anywhere; the letters stay as written.
        {"x HTTP://A.ru b", 0, "x " + L("HTTP://A.ru") + " b"},
        {"x HttpS://A.ru b", 0, "x " + L("HttpS://A.ru") + " b"},
        {"xhttp://a.ru", 0, "x" + L("http://a.ru")},
        {"x MailTo:a b", 0, "x " + L("MailTo:a b")},
        // Never at the very first character; the addresses after it are still linked.
        {"http://a.ru b", 0, "http://a.ru b"},
        {"http://a.b c http://d.e f", 0, "http://a.b c " + L("http://d.e") + " f"},
        {"http://a.b<br>http://d.e", 0, "http://a.b<br>" + L("http://d.e")},
        {"mailto:a b mailto:c", 0, "mailto:a b " + L("mailto:c")},
        // The search goes on from the end of the skipped address, as after a link: one that
        // starts within it is part of it.
        {"mailto:a mailto:c", 0, "mailto:a mailto:c"},
        // Nothing before the start position.
        {"x http://a.ru y http://b.ru z", 5, "x http://a.ru y " + L("http://b.ru") + " z"},
        {"x http://a.ru", -1, "x " + L("http://a.ru")},
        {"x http://a.ru", 100, "x http://a.ru"},
        // A blank among the first nine characters does not end the address.
        {"x ftp://h y z", 0, "x " + L("ftp://h y") + " z"},
        // An address with no blank or "<" after it runs to the end of the text.
        {"x http://a.ru/\r\nnext", 0, "x " + L("http://a.ru/\r\nnext")},
        {"x http://", 0, "x " + L("http://")},
        // Addresses close together are all linked.
        {"x http://a.ru ftp://b.ru y", 0, "x " + L("http://a.ru") + " " + L("ftp://b.ru") + " y"},
        {"x http://a.ru<br>mailto:b.ru<", 0,
         "x " + L("http://a.ru") + "<br>" + L("mailto:b.ru") + "<"},
        // Colons elsewhere do not hide an address; a prefix cut off by the end is none.
        {"a: b:: http://x.ru c:", 0, "a: b:: " + L("http://x.ru") + " c:"},
        {"x htt", 0, "x htt"},
        {"x http:/a.ru", 0, "x http:/a.ru"},
        {"x mailto", 0, "x mailto"},
        {"", 0, ""},
        {"nothing here", 0, "nothing here"},
    });
}

TEST(Links, SentencePunctuationStaysAfterTheLink) {
    CheckRows({
        {"x mailto:me@a.ru.", 0, "x " + L("mailto:me@a.ru") + "."},
        {"x mailto:me@a.ru. y", 0, "x " + L("mailto:me@a.ru") + ". y"},
        {"x http://a.ru/b, c", 0, "x " + L("http://a.ru/b") + ", c"},
        {"x http://a.ru/b;</p>", 0, "x " + L("http://a.ru/b") + ";</p>"},
        {"x http://a.ru/b: c", 0, "x " + L("http://a.ru/b") + ": c"},
        {"x http://a.ru/?q=1! c", 0, "x " + L("http://a.ru/?q=1") + "! c"},
        {"x http://a.ru/b?", 0, "x " + L("http://a.ru/b") + "?"},
        {"x \"http://a.ru/b\" c", 0, "x \"" + L("http://a.ru/b") + "\" c"},
        {"x 'http://a.ru/b' c", 0, "x '" + L("http://a.ru/b") + "' c"},
        {W("x «http://a.ru/b». c"), 0, W("x «") + L("http://a.ru/b") + W("». c")},
        {W("x „http://a.ru/b“ c"), 0, W("x „") + L("http://a.ru/b") + W("“ c")},
        // The ellipsis of typography, as three dots are.
        {W("x http://a.ru/b… c"), 0, "x " + L("http://a.ru/b") + W("… c")},
        {W("x www.a.ru/b…"), 0, "x " + Www("www.a.ru/b") + W("…")},
        // Several of them, and inside: only the end is cut.
        {"x (http://a.ru/b.c?d).", 0, "x (" + L("http://a.ru/b.c?d") + ")."},
        {"x http://a.ru/b...", 0, "x " + L("http://a.ru/b") + "..."},
        // A ")" of the address's own "(" stays in the link.
        {"x http://w.org/A_(b) c", 0, "x " + L("http://w.org/A_(b)") + " c"},
        {"x http://w.org/A_(b)). c", 0, "x " + L("http://w.org/A_(b))") + ". c"},
        // Nothing of the prefix is cut.
        {"x mailto:..... y", 0, "x " + L("mailto:") + "..... y"},
        {"x http://:::", 0, "x " + L("http://") + ":::"},
        // The "<" and ">" of an escaped text end an address; what follows is searched on.
        {"x &lt;http://a.ru/b&gt; c", 0, "x &lt;" + L("http://a.ru/b") + "&gt; c"},
        {"x http://a.ru/b.&gt;http://c.ru&lt;", 0,
         "x " + L("http://a.ru/b") + ".&gt;" + L("http://c.ru") + "&lt;"},
        {"x http://a.ru/?a=1&amp;b=2 c", 0, "x " + L("http://a.ru/?a=1&amp;b=2") + " c"},
        // Among the first nine characters a reference ends nothing, as a blank does not.
        {"x http://&gt;a.ru c", 0, "x " + L("http://&gt;a.ru") + " c"},
    });
}

TEST(Links, WwwAddresses) {
    CheckRows({
        {"x www.a.ru y", 0, "x " + Www("www.a.ru") + " y"},
        {"x WWW.A.ru.", 0, "x " + Www("WWW.A.ru") + "."},
        {"<p>www.a.ru/x?y=1</p>", 0, "<p>" + Www("www.a.ru/x?y=1") + "</p>"},
        {"x (www.a.ru)", 0, "x (" + Www("www.a.ru") + ")"},
        {W("x «www.a.ru»"), 0, W("x «") + Www("www.a.ru") + W("»")},
        {"x &lt;www.a.ru&gt;", 0, "x &lt;" + Www("www.a.ru") + "&gt;"},
        // Its end is looked for right after "www.": a blank there ends it.
        {"x www.a b", 0, "x " + Www("www.a") + " b"},
        {"x www.a&lt;b", 0, "x " + Www("www.a") + "&lt;b"},
        // Only at the start of a word.
        {"x awww.a.ru b.www.a.ru ru/www.a.ru 1www.a.ru", 0,
         "x awww.a.ru b.www.a.ru ru/www.a.ru 1www.a.ru"},
        {W("x ёwww.a.ru"), 0, W("x ёwww.a.ru")},
        {"x -www.a.ru", 0, "x -www.a.ru"},
        // "www." with nothing after it is no address.
        {"x www. y www.... z www.", 0, "x www. y www.... z www."},
        // At the very first character: left, and the search goes on after it.
        {"www.a.ru b www.c.ru", 0, "www.a.ru b " + Www("www.c.ru")},
        // After a prefix, part of its address.
        {"x http://www.a.ru", 0, "x " + L("http://www.a.ru")},
    });
}

TEST(Links, EmailAddresses) {
    const std::string name64(64, 'n'), name65(65, 'n');
    CheckRows({
        {"x me@a.ru y", 0, "x " + Mail("me@a.ru") + " y"},
        {"x first.last+tag_1%x-y@mail-1.example.com, y", 0,
         "x " + Mail("first.last+tag_1%x-y@mail-1.example.com") + ", y"},
        {"<p>Me@A.RU</p>", 0, "<p>" + Mail("Me@A.RU") + "</p>"},
        {"x me@a.ru.", 0, "x " + Mail("me@a.ru") + "."},
        {"x me@a.ru... y", 0, "x " + Mail("me@a.ru") + "... y"},
        {"x me@a.ru- y", 0, "x " + Mail("me@a.ru") + "- y"},
        {"x (me@a.ru)", 0, "x (" + Mail("me@a.ru") + ")"},
        {"x &lt;me@a.ru&gt;", 0, "x &lt;" + Mail("me@a.ru") + "&gt;"},
        {W("x «me@a.ru»"), 0, W("x «") + Mail("me@a.ru") + W("»")},
        {"x ...me@a.ru", 0, "x ..." + Mail("me@a.ru")},
        {"x me@a.xn--p1ai", 0, "x " + Mail("me@a.xn--p1ai")},
        {"x " + name64 + "@a.ru", 0, "x " + Mail(name64 + "@a.ru")},
        // Not of the form name@host.domain.
        {"x " + name65 + "@a.ru", 0, "x " + name65 + "@a.ru"},
        {"x me@a me@a.r me@a..ru me@.a.ru me@-a.ru me@a-.ru me@a.1u", 0,
         "x me@a me@a.r me@a..ru me@.a.ru me@-a.ru me@a-.ru me@a.1u"},
        {"x @a.ru a..b@c.ru a.@c.ru a@b@c.ru me@a.ru_x me@a.ru@b", 0,
         "x @a.ru a..b@c.ru a.@c.ru a@b@c.ru me@a.ru_x me@a.ru@b"},
        // A letter of the text right before or after it makes it part of a word.
        {W("x ёжme@a.ru me@a.ruпривет"), 0, W("x ёжme@a.ru me@a.ruпривет")},
        {"x me@" + std::string(255, 'h') + ".ru", 0, "x me@" + std::string(255, 'h') + ".ru"},
        // A word that is an e-mail address is one, even beginning with "www.".
        {"x www.me@a.ru", 0, "x " + Mail("www.me@a.ru")},
        // Inside the address of a prefix it is part of that.
        {"x mailto:me@a.ru http://me@a.ru/", 0,
         "x " + L("mailto:me@a.ru") + " " + L("http://me@a.ru/")},
        {"me@a.ru b me@c.ru", 0, "me@a.ru b " + Mail("me@c.ru")},
    });
}

// No link inside a tag or inside a link of the page, letter case ignored.
TEST(Links, NothingInsideTagsOrLinks) {
    CheckRows({
        {"x <img src=\"http://a.ru/p.png\" alt=\"www.a.ru me@a.ru\"> www.b.ru", 0,
         "x <img src=\"http://a.ru/p.png\" alt=\"www.a.ru me@a.ru\"> " + Www("www.b.ru")},
        {"x <a href=\"http://a.ru\">http://a.ru</a> www.b.ru", 0,
         "x <a href=\"http://a.ru\">http://a.ru</a> " + Www("www.b.ru")},
        {"x <A HREF=\"x\"><b>me@a.ru</b></A > me@b.ru", 0,
         "x <A HREF=\"x\"><b>me@a.ru</b></A > " + Mail("me@b.ru")},
        {"x <a\r\nhref=\"x\">www.a.ru</a\r\n> www.b.ru", 0,
         "x <a\r\nhref=\"x\">www.a.ru</a\r\n> " + Www("www.b.ru")},
        {"x <a>www.a.ru</a> <a name=x>www.b.ru</a>", 0, "x <a>www.a.ru</a> <a name=x>www.b.ru</a>"},
        // Other tags that begin with "a", closing tags and comments are tags like any.
        {"<abbr>www.a.ru</abbr></a> www.b.ru<!-- www.c.ru -->", 0,
         "<abbr>" + Www("www.a.ru") + "</abbr></a> " + Www("www.b.ru") + "<!-- www.c.ru -->"},
        {"<a href=x>www.a.ru</abbr>www.b.ru</a>www.c.ru", 0,
         "<a href=x>www.a.ru</abbr>www.b.ru</a>" + Www("www.c.ru")},
        // A link left open goes on to the end; a tag left open too.
        {"x <a href=\"x\">www.a.ru", 0, "x <a href=\"x\">www.a.ru"},
        {"x <b www.a.ru", 0, "x <b www.a.ru"},
        // A "<" that starts no tag is text.
        {"a < b http://a.ru <= c www.b.ru", 0,
         "a < b " + L("http://a.ru") + " <= c " + Www("www.b.ru")},
        {"<p><http://a.ru/> &lt;http://b.ru/&gt;", 0,
         "<p><http://a.ru/> &lt;" + L("http://b.ru/") + "&gt;"},
        // A "<a" inside another tag opens no link.
        {"x <b title=\"<a \">www.a.ru</b>", 0, "x <b title=\"<a \">" + Www("www.a.ru") + "</b>"},
    });
}

TEST(Links, ManyLinksRewrittenInPlaceMatchAPlainRebuild) {
    std::string text = "start ";
    std::string expected = "start ";
    for (int i = 0; i < 500; ++i) {
        const std::string address =
            "h" + std::to_string(i) + ".ru/" + std::string(static_cast<size_t>(i % 13), 'p');
        const std::string gap = i % 2 ? " " : "</p>\r\n<p>";
        switch (i % 3) {
            case 0:
                text += "http://" + address + gap;
                expected += L("http://" + address) + gap;
                break;
            case 1:
                text += "www." + address + gap;
                expected += Www("www." + address) + gap;
                break;
            default:
                text += "me" + std::to_string(i) + "@a.ru" + gap;
                expected += Mail("me" + std::to_string(i) + "@a.ru") + gap;
        }
    }
    EXPECT_EQ(MarkUpLinksInText(text, 0), expected);
}

// Pages the pass has made are left as they are: nothing is linked twice.
TEST(Links, TheSecondPassChangesNothing) {
    const std::string pages[] = {
        "<p>x http://a.ru/b, www.c.ru/d. me@e.ru; mailto:f@g.ru</p>\r\n"
        "<p>(https://h.ru/i) &lt;www.j.ru&gt; ftp://k.ru/l...</p>",
        "x http://a.ru/mailto:me@b.ru www.c.ru/http://d.ru me@e.ru/www.f.ru",
        "x ftp://a b www.c http://<b>d</b> http://</a> e",
        W("x «http://a.ru/b» „www.c.ru“ me@d.ru… e"),
    };
    for (const std::string& page : pages) {
        const std::string once = MarkUpLinksInText(page, 0);
        EXPECT_NE(once, page);
        EXPECT_EQ(MarkUpLinksInText(once, 0), once) << page;
    }
}

TEST(Links, MarkUpLinksOnTheEditorPutsTheCaretAfterTheLastLink) {
    TextBuffer e("x http://a.ru y me@b.ru z");
    MarkUpLinks(e, 0);
    const std::string expected = "x " + L("http://a.ru") + " y " + Mail("me@b.ru") + " z";
    EXPECT_EQ(e.text(), expected);
    EXPECT_EQ(e.selectionStart(), static_cast<Pos>(expected.size() - 2));

    // Nothing to link: text and selection stay.
    TextBuffer plain("no address");
    plain.setSelectionStart(3);
    plain.setSelectionLength(2);
    MarkUpLinks(plain, 0);
    EXPECT_EQ(plain.text(), "no address");
    EXPECT_EQ(plain.selectionStart(), 3);
    EXPECT_EQ(plain.selectionLength(), 2);
}

TEST(Links, FindLinkableAddresses) {
    const struct {
        std::string text;
        std::vector<TextRange> ranges;
    } rows[] = {
        // At the first character too.
        {"http://a.ru/b... www.c.ru, me@d.ru.", {{0, 13}, {17, 25}, {27, 34}}},
        // "<" is text; it ends an address from nine characters on.
        {"<b>http://a.ru</b> x", {{3, 14}}},
        {"a<b www.a.ru<x", {{4, 12}}},
        {"nothing: here@ .www", {}},
        {"", {}},
    };
    for (const auto& r : rows) EXPECT_EQ(FindLinkableAddresses(r.text), r.ranges) << r.text;
}

// ---------------------------------------------------------------------------------------
// The pass over a stream

// The page passed through a LinkingSink in pieces of the given sizes, the last one taking
// what is left.
std::string Streamed(std::string_view page, const std::vector<size_t>& sizes, size_t capacity,
                     bool atPageStart = true) {
    std::string out;
    AppendingSink collect(out);
    LinkingSink links(collect, capacity, atPageStart);
    size_t at = 0;
    for (const size_t n : sizes) {
        const size_t take = std::min(n, page.size() - at);
        links.write(page.substr(at, take));
        at += take;
    }
    links.write(page.substr(at));
    links.finish();
    return out;
}

TEST(LinkingSink, CutsAnywhereMakeTheSamePage) {
    const std::string name60(60, 'n');
    // Each page with the places it is cut at.
    const struct {
        std::string page;
        std::vector<size_t> sizes;
    } rows[] = {
        {"x http://a.ru/b c", {4}},    // inside the prefix
        {"x http://a.ru/b c", {8}},    // right after it
        {"x http://a.ru/b c", {15}},   // before the blank that ends it
        {"x ftp://h y z", {9, 1, 1}},  // across the ninth character
        {"x www.a.ru y", {4, 1}},      // "ww|w|."
        {"x www.me@a.ru y", {8, 1}},   // a word that may yet be an e-mail address
        {"x " + name60 + "@a.ru y", {30, 20, 12, 3}},
        {"x me@a.ru y", {4, 3}},                                  // inside the host
        {"x me@a.ru", {9}},                                       // the text ends after the host
        {"x <a href=x>www.a.ru</a> www.b.ru", {3, 12, 2, 1, 1}},  // "<|a", "<|/|a|>"
        {"x <img src=\"www.a.ru\"> www.b.ru", {5, 7}},            // a tag across pieces
        {"x http://a.ru/b&lt;c&gt; d", {16, 2}},                  // a reference across pieces
        {"x http://a.ru/b... c", {16, 1}},                        // the punctuation across pieces
        {"x http://" + std::string(5000, 'p') + " y", {100, 1000, 1000}},
    };
    for (const auto& r : rows) {
        const std::string expected = MarkUpLinksInText(r.page, 0);
        EXPECT_NE(expected, r.page) << r.page;
        for (const size_t capacity : {size_t{1}, size_t{7}, size_t{1} << 16})
            EXPECT_EQ(Streamed(r.page, r.sizes, capacity), expected) << r.page;
    }
}

TEST(LinkingSink, NothingAtThePageStartUnlessItIsThere) {
    const std::string page = "www.a.ru www.b.ru";
    EXPECT_EQ(Streamed(page, {}, 64), MarkUpLinksInText(page, 0));
    // The bytes given after the head: the first is not the page's first byte.
    const std::string head = "<html><body>\r\n";
    EXPECT_EQ(head + Streamed(page, {}, 64, false), MarkUpLinksInText(head + page, 4));
}

// Whether a "<" stands among the first characters after a ":".
bool tagNearPrefix(std::string_view page) {
    for (size_t colon = page.find(':'); colon != std::string_view::npos;
         colon = page.find(':', colon + 1))
        if (page.substr(colon, kAddressEndSearchOffset).find('<') != std::string_view::npos)
            return true;
    return false;
}

// Random pages of the pieces that make and unmake addresses, cut at random, against the
// pass over the whole page; the pass over what it made changes nothing.
TEST(LinkingSink, RandomCutsMakeTheSamePage) {
    const std::vector<std::string> parts = {
        " ",    "x",    "http://", "https:/",  "/",    "ftp://",    "mailto:", "www.",
        "ww",   "w.",   "@",       "me",       "a.ru", ".",         "..",      "-",
        "<a ",  "<a>",  "</a>",    "</A >",    "<b>",  "<img src=", "\"",      ">",
        "<",    "&lt;", "&gt;",    "&amp;",    "(",    ")",         ",",       "\r\n",
        "\x85", "\xBB", "\xE0",    "name.x+y", "_",    "%",         "!",       "<!",
    };
    std::mt19937 random(20240607);
    for (int round = 0; round < 3000; ++round) {
        std::string page;
        const int n = std::uniform_int_distribution<int>(0, 40)(random);
        for (int k = 0; k < n; ++k)
            page += parts[std::uniform_int_distribution<size_t>(0, parts.size() - 1)(random)];
        std::vector<size_t> sizes;
        for (size_t total = 0; total < page.size();) {
            sizes.push_back(std::uniform_int_distribution<size_t>(0, 12)(random));
            total += sizes.back();
        }
        const size_t capacity = std::uniform_int_distribution<size_t>(1, 40)(random);
        const std::string expected = MarkUpLinksInText(page, 0);
        ASSERT_EQ(Streamed(page, sizes, capacity), expected) << page;
        // A link whose address took in a "<" among its first characters may hold a tag of the
        // page: such a page need not stay as it is.
        if (!tagNearPrefix(page)) {
            ASSERT_EQ(MarkUpLinksInText(expected, 0), expected) << page;
        }
    }
}

// ---------------------------------------------------------------------------------------
// "Вставка > Ссылка"

struct Fixture {
    test::TempDir dir;
    TextBuffer editor;
    test::FakeUi ui;
    ProgramState state{editor, ui, Locations::ForProgramDir(dir.path())};
};

TEST(Links, MakeLinkFromSelection) {
    Fixture f;
    f.editor.setText("mail me@a.ru\r\n<b>x</b> end");
    f.editor.setSelectionStart(5);
    f.editor.setSelectionLength(0);
    MakeLinkFromSelection(f.state, SelectionLink::Email);
    EXPECT_EQ(f.ui.notices, std::vector<std::string>{"Выделите адрес E-Mail!"});
    EXPECT_FALSE(UndoSnapshotTaken(f.state));
    EXPECT_EQ(f.editor.text(), "mail me@a.ru\r\n<b>x</b> end");

    // The selection is used as it is, line breaks included; one holding tags is no address.
    f.editor.setSelectionStart(5);
    f.editor.setSelectionLength(9);
    MakeLinkFromSelection(f.state, SelectionLink::Web);
    EXPECT_EQ(f.editor.text(), "mail " + L("me@a.ru\r\n") + "<b>x</b> end");
    EXPECT_EQ(UndoSnapshotText(f.state).value_or(""), "mail me@a.ru\r\n<b>x</b> end");
    EXPECT_EQ(f.ui.notices.size(), 1u);
    EXPECT_EQ(kSelectHttpAddressMessage, "Выделите адрес HTTP!");
}

}  // namespace
}  // namespace vantorel
