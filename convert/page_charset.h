// SPDX-License-Identifier: GPL-2.0-or-later
// The charset of what the program writes, and UTF-8 pages read back. The document is always
// Windows-1251 (characters the code page lacks as "&#N;"); a page or a text is written in the
// charset the settings choose:
// - Windows-1251: the bytes as they are;
// - UTF-8: every byte as its character in UTF-8, and every reference "&#N;" (decimal, no
//   leading zero) of a character Windows-1251 lacks as that character, which is exactly what
//   reading the UTF-8 back turns into that reference again. References of ASCII characters
//   ("&#60;", "&#38;"), of the codes 128 to 159 (which HTML reads as Windows-1252
//   characters), of characters Windows-1251 has, hexadecimal ones and named ones ("&amp;")
//   stay as they are.
// A page's charset declarations, in either charset, say the charset written: the charset
// attribute of a META element and the charset in the content of a META element whose
// http-equiv is Content-Type, whatever their letter case.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "convert/text_to_html.h"
#include "core/files.h"
#include "settings/settings.h"

namespace vantorel {

// What is written: a page, whose declarations are set, or a text, whose bytes alone change.
enum class DocumentKind { Page, Text };

// Writes a document to out in a charset as it is given, a piece at a time, holding back only
// what a piece ends in the middle of (a reference, a META tag). In UTF-8 the bytes go out
// through a buffer of about buffer bytes. finish() writes what is held back at the end.
class CharsetWriter final : public PageSink {
public:
    CharsetWriter(PageSink& out, PageCharset charset, DocumentKind kind = DocumentKind::Page,
                  size_t buffer = kPageStreamBuffer);
    CharsetWriter(const CharsetWriter&) = delete;
    CharsetWriter& operator=(const CharsetWriter&) = delete;
    ~CharsetWriter();

    void write(std::string_view piece) override;
    void writeWithoutMeta(std::string_view piece) override;
    PageCharset charset() const override { return charset_; }
    // In UTF-8, when nothing is held back and piece holds no META tag, writes encoded as it
    // stands; otherwise piece as write or writeWithoutMeta does.
    void writeEncoded(std::string_view piece, std::string_view encoded, bool withoutMeta) override;
    // Call once, after the last piece.
    void finish();

private:
    class Encoder;
    class Declarations;
    std::unique_ptr<Encoder> encoder_;            // UTF-8 only
    std::unique_ptr<Declarations> declarations_;  // pages only
    PageSink* first_;                             // where a piece goes first
    PageCharset charset_;
};

// Writes to out what a CharsetWriter for UTF-8 that holds nothing back writes for the start
// of piece, a piece of a document: all of it but a reference that may go on past its end,
// which the writer would hold back. out has room for 3 bytes for each byte of piece. Returns
// how many bytes of piece that is, and in written how many bytes it wrote. Threads that make
// a document's pieces encode them so for the writer (PageSink::writeEncoded); a META tag in
// them is left as it stands, as the writer's declarations are not set here.
size_t EncodeUtf8Piece(std::string_view piece, char* out, size_t& written);

// A whole page or text as it is written in charset.
std::string DocumentInCharset(std::string_view document, PageCharset charset,
                              DocumentKind kind = DocumentKind::Page);

// Writes a document to file in charset as WriteFile writes bytes, the converted bytes
// streamed into the new file rather than held whole. A name that is no regular file is
// refused with kNotRegularFile. A file made anew gets mode.
WriteResult WriteDocumentFile(const std::filesystem::path& file, std::string_view document,
                              PageCharset charset, DocumentKind kind,
                              NewFileMode mode = NewFileMode::Shared);

// True when a META tag may start in bytes: a "<" followed by an "m" of either case, or one too
// near the end to tell. Bytes without one may go to a CharsetWriter as writeWithoutMeta.
bool MayHoldMetaTag(std::string_view bytes);

// Where the last "<" is that MayHoldMetaTag finds; npos when there is none. Bytes from any
// place after it hold no META tag as MayHoldMetaTag tells.
size_t LastPossibleMetaTag(std::string_view bytes);

// The charset a page's first declaration names, as it stands; nothing without one.
std::optional<std::string_view> DeclaredCharset(std::string_view page);

// Makes every declaration of a Windows-1251 page that does not name charset name it, in place:
// what CharsetWriter does to the declarations of a page it writes. A long page's tags are
// looked for by up to threads threads.
void DeclareCharset(std::string& page, PageCharset charset, unsigned threads = 1);

// True when a page's bytes are UTF-8: a byte-order mark, valid UTF-8 holding multi-byte
// characters, or a first declaration that names UTF-8. Long bytes are looked through by up
// to threads threads.
bool IsUtf8Page(std::string_view bytes, unsigned threads = 1);

// A page's bytes as the document holds them: for a UTF-8 page, the text read as a UTF-8 text
// file is (the byte-order mark dropped, characters Windows-1251 lacks as "&#N;", bytes that
// are no UTF-8 kept) with its declarations saying windows-1251. Nothing for any other page,
// which is Windows-1251 already. A long page is decoded by up to threads threads.
std::optional<std::string> Windows1251PageOf(std::string_view bytes, unsigned threads = 1);

// A page's bytes read for the text of its body, as the page the document holds
// (Windows1251PageOf): Windows-1251 bytes as they stand; a UTF-8 page a piece at a time as
// its text is written, never decoded whole. Its declarations, which that page has set to
// windows-1251, stand in tags the text leaves out, but for a META tag with a "<" or ">" of
// its own inside: a page with such a tag whose declaration changes is decoded whole.
class PageForText {
public:
    // Reads bytes, looked through by up to threads threads.
    explicit PageForText(std::string_view bytes, unsigned threads = 1);
    // Whether the page is HTML (IsHtmlText).
    bool isHtml() const;
    // Writes the page's text to out as WriteTextJoiningLines writes that of the page.
    void writeText(PageSink& out, const StreamThreads& threads, PageCharset charset) const;

private:
    std::string_view page_;             // what is read: the bytes, UTF-8, or whole_
    bool utf8_ = false;                 // page_ is UTF-8 without its byte-order mark
    std::optional<std::string> whole_;  // the page decoded whole
};

// Reads an HTML file as a document: ReadFileBytes, a UTF-8 page made Windows-1251
// (Windows1251PageOf), the lines joined by JoinLinesCrLf.
ReadResult ReadHtmlFile(const std::filesystem::path& file);

}  // namespace vantorel
