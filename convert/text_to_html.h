// SPDX-License-Identifier: GPL-2.0-or-later
// Text to HTML: cuts a plain text into paragraphs and headings and wraps it into a page.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "convert/page_template.h"
#include "convert/paragraph_layout.h"
#include "settings/settings.h"

namespace vantorel {

// The message shown when a text cannot be converted.
inline constexpr std::string_view kNotConvertibleMessage =
    "Этот текст не годится для перевода в HTML";

// The engine: the page for text (Windows-1251, CR LF line breaks), in paragraph or
// preformatted mode as s.pre says. Returns false, leaving page untouched, when the text
// holds no CR LF. progress, when given, receives percentages below 100 as the output grows;
// layout, when given, how the paragraphs were set apart (unchanged in preformatted mode).
bool TextToHtmlPage(std::string_view text, const ConversionSettings& s, const PageTemplate& t,
                    std::string& page, const std::function<void(int)>& progress = {},
                    ParagraphLayout* layout = nullptr);

// One text file converted as the batch converts it: the page for text, with the addresses
// made into links from the page's body tag on when s.check2 is on (MarkUpLinksInPlace).
// Nothing when the text holds no CR LF.
std::optional<std::string> TextFileToPage(std::string_view text, const ConversionSettings& s,
                                          const PageTemplate& t);

// Where StreamTextFilePage writes a page: its bytes in order, a piece at a time. A piece is
// valid only during the call.
class PageSink {
public:
    virtual void write(std::string_view piece) = 0;
    // A piece in which no META tag starts, nor may start at its end: a sink that looks for
    // them may pass it on unread.
    virtual void writeWithoutMeta(std::string_view piece) { write(piece); }
    // The charset the sink writes the page in, so that threads that make pieces of it may
    // encode them too (writeEncoded).
    virtual PageCharset charset() const { return PageCharset::Windows1251; }
    // A piece given both as the page's bytes and as they are written in charset(), encoded
    // by EncodeUtf8Piece; withoutMeta as for writeWithoutMeta. A sink that holds nothing
    // back at this point may write the encoded bytes as they stand; any other writes piece.
    virtual void writeEncoded(std::string_view piece, std::string_view encoded, bool withoutMeta) {
        static_cast<void>(encoded);
        if (withoutMeta)
            writeWithoutMeta(piece);
        else
            write(piece);
    }

protected:
    ~PageSink() = default;
};

// Appends what it is given to a string.
class AppendingSink final : public PageSink {
public:
    explicit AppendingSink(std::string& out) : out_(out) {}
    void write(std::string_view piece) override { out_.append(piece); }

private:
    std::string& out_;
};

// The size of the buffers StreamTextFilePage writes through, unless told otherwise.
inline constexpr size_t kPageStreamBuffer = size_t{1} << 20;

// A sink in front of next that gathers small pieces into pieces of up to capacity bytes; a
// piece of kDirectPiece bytes or more, such as an engine's own full buffer, goes on as it
// stands. flush() sends what is gathered; call it after the last piece.
class GatheringSink final : public PageSink {
public:
    static constexpr size_t kDirectPiece = size_t{64} << 10;

    explicit GatheringSink(PageSink& next, size_t capacity = kPageStreamBuffer);
    void write(std::string_view piece) override;
    void flush();

private:
    PageSink& next_;
    const size_t capacity_;
    std::unique_ptr<char[]> buffer_;  // made with the first piece to gather
    size_t used_ = 0;
};

// How a conversion may share its work among up to threads threads, about chunk bytes each:
// for StreamTextFilePage the body of a text of at least twice chunk bytes, with any settings,
// and its UTF-8 page, which each thread encodes for its own chunks when the sink writes
// UTF-8 and no links are made (WriteTextJoiningLines says its own). The result is the same
// either way.
struct StreamThreads {
    unsigned threads = 1;
    size_t chunk = size_t{4} << 20;
};

// How StreamTextFilePage reads a text's bytes: as the document's Windows-1251 as they stand,
// or as DecodeTextBytes reads a text file, as s.check1 says, but without the decoded text:
// UTF-8 that IsUtf8Text accepts is decoded a chunk at a time as it is converted.
enum class TextCoding { Windows1251, TextFile };

// The page of a text file as it is held on disk, in one pass and without a copy of the text:
// writes to sink the bytes that TextFileToPage gives for JoinLinesCrLf(raw), the lines of raw
// ending at CR LF, CR or LF (raw read as coding says). The title is found by a look through
// the text first, and the page goes out through buffers of at most buffer bytes (fewer for a
// short text). Returns the length of the joined text; nothing, and nothing written, when the
// text is empty (or, read as a text file, holds only a byte-order mark).
std::optional<size_t> StreamTextFilePage(std::string_view raw, const ConversionSettings& s,
                                         const PageTemplate& t, PageSink& sink,
                                         size_t buffer = kPageStreamBuffer,
                                         const StreamThreads& threads = {},
                                         TextCoding coding = TextCoding::Windows1251);

}  // namespace vantorel
