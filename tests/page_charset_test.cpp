// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/page_charset.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include "convert/html_to_text.h"
#include "convert/page_template.h"
#include "convert/text_to_html.h"
#include "core/files.h"
#include "tests/support/test_support.h"

namespace vantorel {
namespace {

using test::W;

// A page the program makes, with what a user may have typed into it: Cyrillic, "ё", a
// character Windows-1251 lacks (as the editor holds it, a reference) and references of
// their own, which stay.
std::string editorPage() {
    std::string text =
        W("Заголовок\r\n\r\nЁжик и ёлка: ") + "&#8776; 3 &amp; 4 &#60;b&#62;" + W(" — конец.\r\n");
    std::string page;
    EXPECT_TRUE(TextToHtmlPage(text, DefaultSettings(), BuildPageTemplate(), page));
    return page;
}

std::string utf8(std::string_view page) { return DocumentInCharset(page, PageCharset::Utf8); }

class CollectingSink final : public PageSink {
public:
    void write(std::string_view piece) override { bytes += piece; }
    std::string bytes;
};

TEST(PageCharset, Utf8PageIsThePageConverted) {
    const std::string page = editorPage();
    const std::string written = utf8(page);
    EXPECT_TRUE(IsMultiByteUtf8(written));
    EXPECT_NE(written.find("Ёжик и ёлка: ≈ 3 &amp; 4 &#60;b&#62; — конец."), std::string::npos)
        << written;
    // Both declarations of the template, as they were written, say UTF-8 now.
    EXPECT_NE(written.find("<META http-equiv=Content-Type content=\"text/html; charset=utf-8\">"),
              std::string::npos);
    EXPECT_NE(
        written.find("<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; Charset=UTF-8\">"),
        std::string::npos);
    EXPECT_EQ(written.find("1251"), std::string::npos);
    // Nothing else changes: the page read back as UTF-8 is the page with its declarations.
    std::string back = page;
    for (const auto& [from, to] : {std::pair{"charset=windows-1251", "charset=utf-8"},
                                   std::pair{"Charset=Windows-1251", "Charset=UTF-8"}})
        back.replace(back.find(from), std::string_view(from).size(), to);
    EXPECT_EQ(Utf8ToCp1251(written), back);
    // In Windows-1251 the page is written as it is.
    EXPECT_EQ(DocumentInCharset(page, PageCharset::Windows1251), page);
}

TEST(PageCharset, ReferencesTurnedIntoCharactersAndKept) {
    struct Row {
        std::string document;
        std::string written;  // UTF-8
    };
    const Row rows[] = {
        {"&#8776;&#8212;&#1031;", "≈&#8212;&#1031;"},  // only what Windows-1251 lacks
        {"&#9731; &#128512; &#1114111;", "☃ 😀 \xF4\x8F\xBF\xBF"},
        {"&#60;&#38;&#127;&#0;", "&#60;&#38;&#127;&#0;"},          // ASCII stays a reference
        {"&#128;&#150;&#159;&#160;", "&#128;&#150;&#159;&#160;"},  // 128-159: Windows-1252
        {"&#08776;&#x2248;&#X2248;&#8776 &#8776x;", "&#08776;&#x2248;&#X2248;&#8776 &#8776x;"},
        {"&#55296;&#1114112;&#99999999;", "&#55296;&#1114112;&#99999999;"},  // no character
        {"&#65279;x", "&#65279;x"},  // would be a byte-order mark at the start
        {"&amp;&nbsp;&#;&#&", "&amp;&nbsp;&#;&#&"},
        {"&&#8776;&#&#8776;", "&≈&#≈"},
        {W("ёЁ№«»") + "\x98" + std::string(1, '\0'), "ёЁ№«»\xC2\x98" + std::string(1, '\0')},
        {"&#8776", "&#8776"},  // the text ends inside it
    };
    for (const Row& r : rows) {
        EXPECT_EQ(DocumentInCharset(r.document, PageCharset::Utf8, DocumentKind::Text), r.written)
            << r.document;
        EXPECT_EQ(DocumentInCharset(r.document, PageCharset::Windows1251, DocumentKind::Text),
                  r.document);
        // What was written reads back as the document was.
        EXPECT_EQ(Utf8ToCp1251(r.written), r.document);
    }
}

TEST(PageCharset, DeclarationsSayTheCharsetWritten) {
    struct Row {
        std::string_view tag, utf8, windows1251;
    };
    const Row rows[] = {
        {"<meta charset=\"windows-1251\">", "<meta charset=\"utf-8\">",
         "<meta charset=\"windows-1251\">"},
        {"<META CHARSET='UTF8'/>", "<META CHARSET='UTF8'/>", "<META CHARSET='Windows-1251'/>"},
        {"<meta charset=koi8-r>", "<meta charset=utf-8>", "<meta charset=windows-1251>"},
        {"<Meta\r\ncharset = \" cp1251 \" >", "<Meta\r\ncharset = \" utf-8 \" >",
         "<Meta\r\ncharset = \" cp1251 \" >"},
        {"<meta content='text/html;charset=\"KOI8-R\"' http-equiv=content-type>",
         "<meta content='text/html;charset=\"UTF-8\"' http-equiv=content-type>",
         "<meta content='text/html;charset=\"Windows-1251\"' http-equiv=content-type>"},
        {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset =utf-8; x\">",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset =utf-8; x\">",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset =windows-1251; x\">"},
        // Both in one tag.
        {"<meta charset=latin1 http-equiv=Content-Type content=\"text/html; charset=latin1\">",
         "<meta charset=utf-8 http-equiv=Content-Type content=\"text/html; charset=utf-8\">",
         "<meta charset=windows-1251 http-equiv=Content-Type content=\"text/html; "
         "charset=windows-1251\">"},
        // No declaration: a content without http-equiv Content-Type, another attribute, another
        // tag, a quoted ">" that does not end the tag.
        {"<meta name=Description content=\"charset=koi8-r\">",
         "<meta name=Description content=\"charset=koi8-r\">",
         "<meta name=Description content=\"charset=koi8-r\">"},
        {"<meta data-charset=koi8-r><metadata charset=koi8-r><p charset=koi8-r>",
         "<meta data-charset=koi8-r><metadata charset=koi8-r><p charset=koi8-r>",
         "<meta data-charset=koi8-r><metadata charset=koi8-r><p charset=koi8-r>"},
        {"<meta name=\"a>b\" charset=koi8-r>", "<meta name=\"a>b\" charset=utf-8>",
         "<meta name=\"a>b\" charset=windows-1251>"},
        {"<meta charset=\"\"><meta charset=koi8-r", "<meta charset=\"\"><meta charset=koi8-r",
         "<meta charset=\"\"><meta charset=koi8-r"},  // empty, and a tag never closed
    };
    for (const Row& r : rows) {
        EXPECT_EQ(utf8(r.tag), r.utf8) << r.tag;
        EXPECT_EQ(DocumentInCharset(r.tag, PageCharset::Windows1251), r.windows1251) << r.tag;
        // A text has no declarations.
        EXPECT_EQ(DocumentInCharset(r.tag, PageCharset::Windows1251, DocumentKind::Text), r.tag);
    }
}

// DeclareCharset sets the declarations of a page in place as the writer sets them, on one
// thread or several, however many tags change and whether the page grows or shrinks: pages of
// the tags above (and one never closed) among text, short and longer than the parts the
// threads look through.
TEST(PageCharset, DeclaringInPlaceGivesWhatTheWriterGives) {
    const std::vector<std::string> tags = {
        "<meta charset=\"windows-1251\">", "<META CHARSET='UTF8'/>", "<meta charset=koi8-r>",
        "<meta content='text/html;charset=\"KOI8-R\"' http-equiv=content-type>",
        "<meta name=\"a>b\" charset=koi8-r>", "<meta charset=utf-8>", "<p>text</p>\r\n",
        "<metadata charset=koi8-r>", "<meta charset=cp1251>",
        // Shorter once declared: a page whose tags both shrink and grow.
        "<meta charset=\"x-user-defined-cyrillic\">",
        // A tag that a quoted one holds is read with it, not again.
        "<meta name=\"<meta charset=koi8-r>\" charset=koi8-r>"};
    std::mt19937 rng(1251);
    for (int round = 0; round < 40; ++round) {
        std::string page;
        const size_t filler = round % 8 == 0 ? size_t{3} << 20 : 200;
        for (int k = 0; k < 12; ++k) {
            page += tags[rng() % tags.size()];
            page.append(rng() % filler, 'x');
        }
        if (round % 5 == 0) page += "<meta charset=koi8-r";
        for (const PageCharset charset : {PageCharset::Windows1251, PageCharset::Utf8}) {
            const std::string expected = DocumentInCharset(page, charset);
            for (const unsigned threads : {1u, 4u}) {
                std::string declared = page;
                DeclareCharset(declared, charset, threads);
                ASSERT_EQ(declared, expected) << "round " << round << ", threads " << threads;
            }
        }
    }
}

// The writer holds back what a piece ends inside of: cut anywhere, into pieces of any size,
// through buffers of any size, a page gives the bytes it gives whole.
TEST(PageCharset, PiecesGiveWhatTheWholeGives) {
    const std::string page = editorPage() + "<meta charset=\"x\" name='>'>&#8776;&#60;&#12";
    for (const PageCharset charset : {PageCharset::Utf8, PageCharset::Windows1251}) {
        const std::string whole = DocumentInCharset(page, charset);
        for (size_t cut = 0; cut <= page.size(); ++cut) {
            CollectingSink sink;
            CharsetWriter writer(sink, charset, DocumentKind::Page, 64);
            writer.write(std::string_view(page).substr(0, cut));
            writer.write(std::string_view(page).substr(cut));
            writer.finish();
            ASSERT_EQ(sink.bytes, whole) << "cut at " << cut;
        }
        for (const size_t piece : {1, 2, 3, 7, 11}) {
            CollectingSink sink;
            CharsetWriter writer(sink, charset, DocumentKind::Page, 64 + piece);
            for (size_t at = 0; at < page.size(); at += piece)
                writer.write(std::string_view(page).substr(at, piece));
            writer.finish();
            EXPECT_EQ(sink.bytes, whole) << "pieces of " << piece;
        }
    }
}

TEST(PageCharset, RecognisesUtf8Pages) {
    struct Row {
        std::string bytes;
        bool utf8;
    };
    const Row rows[] = {
        {"\xEF\xBB\xBF<html>", true},
        {"<p>Привет</p>", true},
        {"<meta charset=utf-8><p>ascii", true},
        {"<META HTTP-EQUIV=Content-Type CONTENT='text/html; Charset=UTF-8'>", true},
        {"<meta http-equiv=refresh content='charset=utf-8'><p>ascii", false},
        {"<meta charset=windows-1251><meta charset=utf-8>", false},  // the first one counts
        {W("<meta charset=windows-1251><p>Привет"), false},
        {W("<p>Привет"), false},
        {"<p>ascii", false},
        // Beyond the head's first bytes, where the declaration is looked for first.
        {std::string(100000, 'a') + "<meta charset=utf-8>", true},
        {std::string(100000, 'a') + "<meta charset=koi8-r><p>Привет", true},
        {"<meta charset=windows-1251><p>Привет" + std::string(100000, 'a'), true},
        {"<meta charset=windows-1251>" + std::string(100000, 'a') + "Привет\xE0", false},
    };
    for (const Row& r : rows) {
        for (const unsigned threads : {1u, 4u}) {
            EXPECT_EQ(IsUtf8Page(r.bytes, threads), r.utf8) << r.bytes.substr(0, 80);
            EXPECT_EQ(Windows1251PageOf(r.bytes, threads).has_value(), r.utf8)
                << r.bytes.substr(0, 80);
        }
    }
    EXPECT_EQ(DeclaredCharset("<p><meta name=x><META charset=' KOI8-R '>"), "KOI8-R");
    EXPECT_EQ(DeclaredCharset("<p>no declaration"), std::nullopt);
    // Read into Windows-1251, with its declarations saying so.
    EXPECT_EQ(Windows1251PageOf("\xEF\xBB\xBF<meta charset=UTF-8><p>ёж ≈ 😀"),
              W("<meta charset=Windows-1251><p>ёж ") + "&#8776; &#128512;");
    EXPECT_EQ(Windows1251PageOf("<meta charset=utf-8><p>\xE0\xE1"),
              "<meta charset=windows-1251><p>\xE0\xE1");
}

TEST(PageForText, GivesTheTextOfThePageTheDocumentHolds) {
    // Read a piece at a time, a UTF-8 page gives the text of the page Windows1251PageOf makes,
    // its declarations set to windows-1251: those of a META tag with a ">" of its own show in
    // the text, and the page is then decoded whole. Whether the page is HTML is told after
    // its first character, which in UTF-8 may be of several bytes.
    std::string body;
    for (int i = 0; i < 3000; ++i) body += i % 7 ? "<p>Строка ≈ текста</p>\r\n" : "\n&#87<b>76;";
    const std::string pages[] = {
        "x<html><head><meta charset=utf-8></head><body>" + body,
        "\xEF\xBB\xBFx<html><body>" + body,
        "\xEF\xBB\xBF<html>ab",
        "Ж<html>ab",
        "<html><body>" + body,  // UTF-8 for its characters, declaring nothing
        W("x<html><meta charset=utf-8><body>Строка"),  // declared, with no UTF-8 in it
        "x<html><body><meta content='a>b; charset=utf-8' http-equiv=Content-Type>" + body,
        "x<html><body><meta content='a>b; charset=windows-1251' http-equiv=Content-Type>" + body,
        "x<html><body><meta charset=utf-8 title='<head>'>" + body,
        W("x<html><body>Строка"),
        "no page",
    };
    for (const std::string& page : pages) {
        const std::optional<std::string> decoded = Windows1251PageOf(page);
        const std::string_view document = decoded ? std::string_view(*decoded) : page;
        for (const PageCharset charset : {PageCharset::Windows1251, PageCharset::Utf8}) {
            std::string expected;
            AppendingSink expectedSink(expected);
            CharsetWriter expectedWriter(expectedSink, charset, DocumentKind::Text);
            WriteTextJoiningLines(document, expectedWriter, {}, charset);
            expectedWriter.finish();
            for (const unsigned threads : {1u, 3u}) {
                const PageForText read(page, threads);
                EXPECT_EQ(read.isHtml(), IsHtmlText(document)) << page.substr(0, 60);
                std::string text;
                AppendingSink sink(text);
                CharsetWriter writer(sink, charset, DocumentKind::Text);
                read.writeText(writer, {threads, 1000}, charset);
                writer.finish();
                EXPECT_EQ(text, expected) << page.substr(0, 60) << ", threads " << threads;
            }
        }
    }
    // The declaration in the text says what the document's does.
    std::string text;
    AppendingSink sink(text);
    PageForText("x<html><body><meta content='a>b; charset=utf-8' http-equiv=Content-Type>ж")
        .writeText(sink, {}, PageCharset::Windows1251);
    EXPECT_EQ(text, W("b; charset=windows-1251' http-equiv=Content-Type>ж\r\n"));
}

// A page written in UTF-8 and opened again is the document it was, in either kind of file.
TEST(PageCharset, Utf8PageReadsBackAsTheSameDocument) {
    test::TempDir dir;
    const std::string page = editorPage();
    for (const DocumentKind kind : {DocumentKind::Page, DocumentKind::Text}) {
        ASSERT_TRUE(WriteDocumentFile(dir / "page.htm", page, PageCharset::Utf8, kind).ok());
        EXPECT_TRUE(IsMultiByteUtf8(test::ReadBytes(dir / "page.htm")));
        const ReadResult read = ReadHtmlFile(dir / "page.htm");
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read.bytes, page + "\r\n");  // the last line gets its line break
    }
    // Lines ended by LF alone are lines too.
    test::WriteBytes(dir / "lf.htm", "<meta charset=utf-8>\n<p>ё\n");
    EXPECT_EQ(ReadHtmlFile(dir / "lf.htm").bytes, W("<meta charset=windows-1251>\r\n<p>ё\r\n"));
    // A Windows-1251 page is read as it is.
    test::WriteBytes(dir / "w.htm", W("<meta charset=koi8-r><p>ё"));
    EXPECT_EQ(ReadHtmlFile(dir / "w.htm").bytes, W("<meta charset=koi8-r><p>ё\r\n"));
    EXPECT_EQ(ReadHtmlFile(dir / "missing.htm").status, ReadStatus::Missing);
}

TEST(PageCharset, WritingAFileReplacesItOrLeavesItAsItWas) {
    test::TempDir dir;
    const std::string page = editorPage();
    test::WriteBytes(dir / "page.htm", "old");
    ASSERT_TRUE(
        WriteDocumentFile(dir / "page.htm", page, PageCharset::Utf8, DocumentKind::Page).ok());
    EXPECT_EQ(test::ReadBytes(dir / "page.htm"), utf8(page));
    ASSERT_TRUE(
        WriteDocumentFile(dir / "page.htm", page, PageCharset::Windows1251, DocumentKind::Page)
            .ok());
    EXPECT_EQ(test::ReadBytes(dir / "page.htm"), page);
    ASSERT_TRUE(
        WriteDocumentFile(dir / "text.txt", W("ё &#8776;"), PageCharset::Utf8, DocumentKind::Text)
            .ok());
    EXPECT_EQ(test::ReadBytes(dir / "text.txt"), "ё ≈");
    for (const PageCharset charset : {PageCharset::Utf8, PageCharset::Windows1251}) {
        EXPECT_EQ(WriteDocumentFile(dir.path(), page, charset, DocumentKind::Page).error, EISDIR);
        EXPECT_EQ(WriteDocumentFile("/dev/null", page, charset, DocumentKind::Page).error,
                  kNotRegularFile);
        EXPECT_EQ(
            WriteDocumentFile(dir / "page.htm" / "x", page, charset, DocumentKind::Page).error,
            ENOTDIR);
    }
    EXPECT_EQ(test::ReadBytes(dir / "page.htm"), page);
}

}  // namespace
}  // namespace vantorel
