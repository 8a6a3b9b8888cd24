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
    // Call once, after the last piece.
    void finish();

private:
    class Encoder;
    class Declarations;
    std::unique_ptr<Encoder> encoder_;            // UTF-8 only
    std::unique_ptr<Declarations> declarations_;  // pages only
    PageSink* first_;                             // where a piece goes first
};

// A whole page or text as it is written in charset.
std::string DocumentInCharset(std::string_view document, PageCharset charset,
                              DocumentKind kind = DocumentKind::Page);

// Writes a document to file in charset as WriteFile writes bytes, the converted bytes
// streamed into the new file rather than held whole. A name that is no regular file is
// refused with kNotRegularFile.
WriteResult WriteDocumentFile(const std::filesystem::path& file, std::string_view document,
                              PageCharset charset, DocumentKind kind);

// True when a META tag may start in bytes: a "<" followed by an "m" of either case, or one too
// near the end to tell. Bytes without one may go to a CharsetWriter as writeWithoutMeta.
bool MayHoldMetaTag(std::string_view bytes);

// The charset a page's first declaration names, as it stands; nothing without one.
std::optional<std::string_view> DeclaredCharset(std::string_view page);

// Makes every declaration of a Windows-1251 page that does not name charset name it, in place:
// what CharsetWriter does to the declarations of a page it writes.
void DeclareCharset(std::string& page, PageCharset charset);

// True when a page's bytes are UTF-8: a byte-order mark, valid UTF-8 holding multi-byte
// characters, or a first declaration that names UTF-8.
bool IsUtf8Page(std::string_view bytes);

// A page's bytes as the document holds them: for a UTF-8 page, the text read as a UTF-8 text
// file is (the byte-order mark dropped, characters Windows-1251 lacks as "&#N;", bytes that
// are no UTF-8 kept) with its declarations saying windows-1251. Nothing for any other page,
// which is Windows-1251 already.
std::optional<std::string> Windows1251PageOf(std::string_view bytes);

// Reads an HTML file as a document: ReadFileBytes, a UTF-8 page made Windows-1251
// (Windows1251PageOf), the lines joined by JoinLinesCrLf.
ReadResult ReadHtmlFile(const std::filesystem::path& file);

}  // namespace vantorel
