// SPDX-License-Identifier: GPL-2.0-or-later
// The pages' charset on any bytes. A document written in UTF-8 reads back as the document
// with its declarations saying windows-1251, and written in pieces it is the bytes written
// whole; DeclareCharset sets the declarations as the writer does. Any page, UTF-8 or not, is read
// without failing, and a page that is read as UTF-8 declares windows-1251 afterwards. Read for
// its text a piece at a time, a page gives the text of the page the document holds.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "convert/html_to_text.h"
#include "convert/page_charset.h"
#include "convert/recode.h"

namespace {

class StringSink final : public vantorel::PageSink {
public:
    void write(std::string_view piece) override { bytes.append(piece); }
    std::string bytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    using namespace vantorel;
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    for (const PageCharset charset : {PageCharset::Utf8, PageCharset::Windows1251}) {
        const std::string whole = DocumentInCharset(document, charset);
        // Pieces of the sizes the first byte picks, through a small buffer.
        const size_t piece = size > 0 ? 1 + data[0] % 13 : 1;
        StringSink sink;
        CharsetWriter writer(sink, charset, DocumentKind::Page, 64);
        for (size_t at = 0; at < size; at += piece) writer.write(document.substr(at, piece));
        writer.finish();
        if (sink.bytes != whole) std::abort();
    }
    const std::string utf8 = DocumentInCharset(document, PageCharset::Utf8);
    std::string declared(document);
    DeclareCharset(declared, PageCharset::Windows1251);
    if (DocumentInCharset(document, PageCharset::Windows1251) != declared) std::abort();
    // Read back, a declaration says windows-1251 even where the document said cp1251.
    std::string roundTrip(document);
    DeclareCharset(roundTrip, PageCharset::Utf8);
    DeclareCharset(roundTrip, PageCharset::Windows1251);
    if (Windows1251PageOf(utf8).value_or(utf8) != roundTrip) std::abort();
    if (Utf8ToCp1251(DocumentInCharset(document, PageCharset::Utf8, DocumentKind::Text)) !=
        document)
        std::abort();

    const std::optional<std::string> held = Windows1251PageOf(document);
    const std::string_view page = held ? std::string_view(*held) : document;
    const PageForText forText(document, 3);
    if (forText.isHtml() != IsHtmlText(page)) std::abort();
    for (const PageCharset charset : {PageCharset::Utf8, PageCharset::Windows1251}) {
        StringSink whole, pieces;
        CharsetWriter wholeWriter(whole, charset, DocumentKind::Text);
        WriteTextJoiningLines(page, wholeWriter, {}, charset);
        wholeWriter.finish();
        CharsetWriter piecesWriter(pieces, charset, DocumentKind::Text, 64);
        forText.writeText(piecesWriter, {3, 1 + size % 11}, charset);
        piecesWriter.finish();
        if (pieces.bytes != whole.bytes) std::abort();
    }

    if (const auto read = Windows1251PageOf(document)) {
        const auto charset = DeclaredCharset(*read);
        if (charset && !CharsetFromName(*charset) && *charset != "cp1251" && *charset != "x-cp1251")
            std::abort();
    }
    return 0;
}
