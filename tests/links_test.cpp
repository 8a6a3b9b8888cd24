// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/links.h"

#include <gtest/gtest.h>

#include <string>

#include "commands/conversion_commands.h"
#include "commands/program_state.h"
#include "commands/selection_commands.h"
#include "core/text_buffer.h"
#include "tests/support/fake_ui.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

std::string L(const std::string& address) {
    return "<a href=\"" + address + "\">" + address + "</a>";
}

TEST(Links, LinkForWrapsTheAddressTwice) {
    EXPECT_EQ(LinkFor("http://a.ru"), "<a href=\"http://a.ru\">http://a.ru</a>");
    EXPECT_EQ(LinkFor("me@a.ru"), "<a href=\"me@a.ru\">me@a.ru</a>");
    EXPECT_EQ(LinkFor("a\r\n<b>"), "<a href=\"a\r\n<b>\">a\r\n<b></a>");
}

TEST(Links, MarkUpLinksInText) {
    struct Row {
        std::string text;
        std::string prefix;
        Pos start;
        std::string expected;
    };
    const std::string h = "http://";
    const Row rows[] = {
        {"x http://a.ru/b c", h, 0, "x " + L("http://a.ru/b") + " c"},
        // Ended by the "<" of a closing tag, or by whichever of blank and "<" comes first.
        {"<p>http://a.ru/x</p>", h, 0, "<p>" + L("http://a.ru/x") + "</p>"},
        {"<p>http://a.ru/x<br> y", h, 0, "<p>" + L("http://a.ru/x") + "<br> y"},
        // The prefix in capitals is found; the letters stay as written.
        {"x HTTP://A.ru b", h, 0, "x " + L("HTTP://A.ru") + " b"},
        // Never at the very first character; the addresses after it are still linked.
        {"http://a.ru b", h, 0, "http://a.ru b"},
        {"http://a.b c http://d.e f", h, 0, "http://a.b c " + L("http://d.e") + " f"},
        {"http://a.b<http://d.e", h, 0, "http://a.b<" + L("http://d.e")},
        {"mailto:a b mailto:c", "mailto:", 0, "mailto:a b " + L("mailto:c")},
        // The search goes on from the end of the skipped address, as after a link: one that
        // starts within it is part of it.
        {"mailto:a mailto:c", "mailto:", 0, "mailto:a mailto:c"},
        // Nothing before the start position.
        {"x http://a.ru y http://b.ru z", h, 5, "x http://a.ru y " + L("http://b.ru") + " z"},
        {"x http://a.ru", h, -1, "x " + L("http://a.ru")},
        {"x http://a.ru", h, 100, "x http://a.ru"},
        // A blank among the first nine characters does not end the address.
        {"x ftp://h y z", "ftp://", 0, "x " + L("ftp://h y") + " z"},
        // An address with no blank or "<" after it runs to the end of the text.
        {"x http://a.ru/\r\nnext", h, 0, "x " + L("http://a.ru/\r\nnext")},
        {"x http://", h, 0, "x " + L("http://")},
        // Addresses close together are all linked.
        {"x http://a.ru http://b.ru y", h, 0,
         "x " + L("http://a.ru") + " " + L("http://b.ru") + " y"},
        {"x http://a.ru<http://b.ru<", h, 0,
         "x " + L("http://a.ru") + "<" + L("http://b.ru") + "<"},
        // Colons elsewhere do not hide an address; a prefix cut off by the end is none.
        {"a: b:: http://x.ru c:", h, 0, "a: b:: " + L("http://x.ru") + " c:"},
        {"x htt", h, 0, "x htt"},
        {"x MailTo:a b", "mailto:", 0, "x " + L("MailTo:a b")},
        {"", h, 0, ""},
        {"nothing here", h, 0, "nothing here"},
        // Sentence punctuation and closing quotes at the end stay after the link as text.
        {"x mailto:me@a.ru.", "mailto:", 0, "x " + L("mailto:me@a.ru") + "."},
        {"x mailto:me@a.ru. y", "mailto:", 0, "x " + L("mailto:me@a.ru") + ". y"},
        {"x http://a.ru/b, c", h, 0, "x " + L("http://a.ru/b") + ", c"},
        {"x http://a.ru/b;</p>", h, 0, "x " + L("http://a.ru/b") + ";</p>"},
        {"x http://a.ru/b: c", h, 0, "x " + L("http://a.ru/b") + ": c"},
        {"x http://a.ru/?q=1! c", h, 0, "x " + L("http://a.ru/?q=1") + "! c"},
        {"x http://a.ru/b?", h, 0, "x " + L("http://a.ru/b") + "?"},
        {"x \"http://a.ru/b\" c", h, 0, "x \"" + L("http://a.ru/b") + "\" c"},
        {"x 'http://a.ru/b' c", h, 0, "x '" + L("http://a.ru/b") + "' c"},
        {W("x «http://a.ru/b». c"), h, 0, W("x «") + L("http://a.ru/b") + W("». c")},
        {W("x „http://a.ru/b“ c"), h, 0, W("x „") + L("http://a.ru/b") + W("“ c")},
        // Several of them, and inside: only the end is cut.
        {"x (http://a.ru/b.c?d).", h, 0, "x (" + L("http://a.ru/b.c?d") + ")."},
        {"x http://a.ru/b...", h, 0, "x " + L("http://a.ru/b") + "..."},
        // A ")" of the address's own "(" stays in the link.
        {"x http://w.org/A_(b) c", h, 0, "x " + L("http://w.org/A_(b)") + " c"},
        {"x http://w.org/A_(b)). c", h, 0, "x " + L("http://w.org/A_(b))") + ". c"},
        // Nothing of the prefix is cut.
        {"x mailto:..... y", "mailto:", 0, "x " + L("mailto:") + "..... y"},
        {"x http://:::", h, 0, "x " + L("http://") + ":::"},
        // The "<" and ">" of an escaped text end an address; what follows is searched on.
        {"x &lt;http://a.ru/b&gt; c", h, 0, "x &lt;" + L("http://a.ru/b") + "&gt; c"},
        {"x http://a.ru/b.&gt;http://c.ru&lt;", h, 0,
         "x " + L("http://a.ru/b") + ".&gt;" + L("http://c.ru") + "&lt;"},
        {"x http://a.ru/?a=1&amp;b=2 c", h, 0, "x " + L("http://a.ru/?a=1&amp;b=2") + " c"},
        // Among the first nine characters a reference ends nothing, as a blank does not.
        {"x http://&gt;a.ru c", h, 0, "x " + L("http://&gt;a.ru") + " c"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(MarkUpLinksInText(r.text, r.prefix, r.start), r.expected) << r.text;
        std::string inPlace = r.text;
        EXPECT_EQ(MarkUpLinksInPlace(inPlace, r.prefix, r.start) != 0, r.expected != r.text);
        EXPECT_EQ(inPlace, r.expected);
    }
}

TEST(Links, ManyLinksRewrittenInPlaceMatchAPlainRebuild) {
    std::string text = "start ";
    std::string expected = "start ";
    for (int i = 0; i < 500; ++i) {
        const std::string address =
            "http://h" + std::to_string(i) + ".ru/" + std::string(static_cast<size_t>(i % 13), 'p');
        const std::string gap = i % 2 ? " " : "</p>\r\n<p>";
        text += address + gap;
        expected += L(address) + gap;
    }
    EXPECT_EQ(MarkUpLinksInText(text, "http://", 0), expected);
}

TEST(Links, MarkUpLinksOnTheEditorPutsTheCaretAfterTheLastLink) {
    TextBuffer e("x http://a.ru y http://b.ru z");
    MarkUpLinks(e, "http://", 0);
    const std::string expected = "x " + L("http://a.ru") + " y " + L("http://b.ru") + " z";
    EXPECT_EQ(e.text(), expected);
    EXPECT_EQ(e.selectionStart(), static_cast<Pos>(expected.size() - 2));

    // Nothing to link: text and selection stay.
    TextBuffer plain("no address");
    plain.setSelectionStart(3);
    plain.setSelectionLength(2);
    MarkUpLinks(plain, "http://", 0);
    EXPECT_EQ(plain.text(), "no address");
    EXPECT_EQ(plain.selectionStart(), 3);
    EXPECT_EQ(plain.selectionLength(), 2);
}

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
    MakeLinkFromSelection(f.state, kSelectEmailAddressMessage);
    EXPECT_EQ(f.ui.notices, std::vector<std::string>{"Выделите адрес E-Mail!"});
    EXPECT_FALSE(UndoSnapshotTaken(f.state));
    EXPECT_EQ(f.editor.text(), "mail me@a.ru\r\n<b>x</b> end");

    // The selection is used as it is, line breaks included; one holding tags is no address.
    f.editor.setSelectionStart(5);
    f.editor.setSelectionLength(9);
    MakeLinkFromSelection(f.state, kSelectHttpAddressMessage);
    EXPECT_EQ(f.editor.text(), "mail " + L("me@a.ru\r\n") + "<b>x</b> end");
    EXPECT_EQ(UndoSnapshotText(f.state).value_or(""), "mail me@a.ru\r\n<b>x</b> end");
    EXPECT_EQ(f.ui.notices.size(), 1u);
    EXPECT_EQ(kSelectHttpAddressMessage, "Выделите адрес HTTP!");
}

}  // namespace
}  // namespace vantorel
