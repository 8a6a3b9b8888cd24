// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/html_to_text.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "convert/html_references.h"
#include "convert/page_charset.h"
#include "convert/table_of_contents.h"
#include "convert/text_to_html.h"
#include "core/big_buffer.h"
#include "core/cp1251.h"
#include "core/find.h"
#include "core/threads.h"

namespace vantorel {
namespace {

// UnicodeToCp1251 at once for the blocks that hold the code page's characters beyond
// Latin-1, Cyrillic and punctuation, which it would look for among the upper half's 64.
template <char32_t From, size_t Size>
struct Windows1251Block {
    std::array<std::int16_t, Size> bytes{};
    constexpr Windows1251Block() {
        for (size_t k = 0; k < Size; ++k)
            bytes[k] = static_cast<std::int16_t>(UnicodeToCp1251(From + static_cast<char32_t>(k)));
    }
    constexpr bool holds(char32_t ch) const { return ch >= From && ch - From < Size; }
    constexpr int byteOf(char32_t ch) const { return bytes[ch - From]; }
};
constexpr Windows1251Block<0x0400, 0x100> kCyrillic;
constexpr Windows1251Block<0x2000, 0x200> kPunctuation;
static_assert([] {
    for (const char16_t u : cp1251_tables::kUpperHalf)
        if (u >= 0x100 && !kCyrillic.holds(u) && !kPunctuation.holds(u)) return false;
    return true;
}());

int windows1251ByteOf(char32_t ch) {
    if (ch < 0x100) return UnicodeToCp1251(ch);
    if (kCyrillic.holds(ch)) return kCyrillic.byteOf(ch);
    if (kPunctuation.holds(ch)) return kPunctuation.byteOf(ch);
    return -1;
}

// A character that CharsetWriter writes in UTF-8 for its reference "&#N;" (N decimal without
// a leading zero): one above the codes 128 to 159 that Windows-1251 lacks, not U+FEFF.
bool writtenAsCharacterInUtf8(char32_t ch) {
    return ch >= 0xA0 && ch <= 0x10FFFF && (ch < 0xD800 || ch > 0xDFFF) && ch != 0xFEFF &&
           windows1251ByteOf(ch) < 0;
}

// Whether text starts with "#N;" as the text holds a character Windows-1251 lacks.
bool startsHeldCharacter(std::string_view text) {
    constexpr size_t kMostDigits = 7;  // "1114111"
    if (text.size() < 3 || text[0] != '#' || text[1] < '1' || text[1] > '9') return false;
    char32_t ch = 0;
    size_t i = 1;
    for (; i < text.size() && i <= kMostDigits && text[i] >= '0' && text[i] <= '9'; ++i)
        ch = ch * 10 + static_cast<char32_t>(text[i] - '0');
    return i < text.size() && text[i] == ';' && writtenAsCharacterInUtf8(ch);
}

// Appends ch to d as the text written in charset holds it; false when it cannot.
bool append(html_to_text_detail::DecodedReference& d, char32_t ch, PageCharset charset) {
    if (ch == '\r' || ch == '\n') return false;
    if (const int byte = windows1251ByteOf(ch); byte >= 0) {
        d.bytes[d.size++] = static_cast<char>(byte);
        return true;
    }
    if (charset != PageCharset::Utf8 || !writtenAsCharacterInUtf8(ch)) return false;
    char digits[8];
    size_t n = 0;
    for (; ch > 0; ch /= 10) digits[n++] = static_cast<char>('0' + ch % 10);
    d.bytes[d.size++] = '&';
    d.bytes[d.size++] = '#';
    while (n > 0) d.bytes[d.size++] = digits[--n];
    d.bytes[d.size++] = ';';
    return true;
}

}  // namespace

namespace html_to_text_detail {

DecodedReference DecodeReference(std::string_view text, PageCharset charset) {
    const HtmlReference r = ReadReference(text.substr(1), ReferenceForms::AsInText);
    if (r.length == 0) return {};
    DecodedReference d;
    if (!append(d, r.first, charset) || (r.second != 0 && !append(d, r.second, charset))) return {};
    d.length = 1 + r.length;
    if (r.first == '&' && r.second == 0 && startsHeldCharacter(text.substr(d.length))) return {};
    return d;
}

}  // namespace html_to_text_detail

namespace {

// Where the text of a body begins: after a table of contents that stands right after the body
// tag (FindTocContainer), which is no part of the text; body itself otherwise. The line break
// after the table is kept, as the one after the body tag would be.
size_t afterTableOfContents(std::string_view body) {
    const std::optional<TocContainer> toc = FindTocContainer(body, 0);
    return toc ? static_cast<size_t>(toc->end) : 0;
}

}  // namespace

std::string_view HtmlTextSource(std::string_view document) {
    // Only the document's own text is kept: a page without a body is taken whole.
    const Pos b = FindIgnoreCase(document, "<body", 1, static_cast<Pos>(document.size()) - 1);
    if (b < 0) return document;
    const std::string_view body = document.substr(static_cast<size_t>(b));
    return body.substr(afterTableOfContents(body));
}

bool IsHtmlText(std::string_view text) {
    // A tag at the very first character is not seen: the finds start at position 1.
    const Pos last = static_cast<Pos>(text.size()) - 1;
    return FindIgnoreCase(text, "<head>", 1, last) >= 1 ||
           FindIgnoreCase(text, "</head>", 1, last) >= 1 ||
           FindIgnoreCase(text, "<html>", 1, last) >= 1;
}

std::string HtmlToText(std::string_view document, PageCharset charset) {
    std::string out;
    // In Windows-1251 a reference only shortens: the text never outgrows its page.
    out.reserve(HtmlTextSource(document).size());
    AdviseHugePages(out);
    ForEachTextSpan(
        document, [&out](std::string_view piece) { out.append(piece); }, charset);
    return out;
}

namespace {

// Where the first character of a page's UTF-8 ends: the document's second character begins
// there.
size_t firstCharacterEnd(std::string_view utf8) {
    char32_t ch = 0;
    const size_t length = utf8.empty() ? 0 : DecodeUtf8Char(utf8, 0, ch);
    return length == 0 ? 1 : length;
}

// A piece of a page as a worker made its text.
struct PieceText {
    size_t begin = 0, end = 0;  // the piece in the page's text source
    char* at = nullptr;         // the text, in the slot's room
    size_t size = 0;
    bool tooLong = false;  // left to be made when put
    // For a UTF-8 page: the piece decoded, which its text is made from.
    std::unique_ptr<char[]> decoded;
    size_t decodedRoom = 0;
    // For a sink that writes UTF-8: the text encoded up to encodedUpTo.
    std::unique_ptr<char[]> encoded;
    size_t encodedRoom = 0, encodedSize = 0, encodedUpTo = 0;
};

}  // namespace

void WriteTextJoiningLines(std::string_view raw, PageSink& out, const StreamThreads& threads,
                           PageCharset charset, PageCoding coding) {
    const auto write = [&out](std::string_view piece) { out.write(piece); };
    const bool utf8 = coding == PageCoding::Utf8;
    const size_t chunk = std::max<size_t>(threads.chunk, 1);
    const bool parallel = threads.threads >= 2 && raw.size() >= 2 * chunk;
    if (!utf8 && !parallel) return ForEachTextSpanJoiningLines(raw, write, charset);
    if (raw.empty()) return;
    // As HtmlTextSource finds it; in UTF-8 the document's second character may be further on.
    const Pos body =
        FindIgnoreCase(raw, "<body", static_cast<Pos>(utf8 ? firstCharacterEnd(raw) : 1),
                       static_cast<Pos>(raw.size()) - 1);
    std::string_view source = body < 0 ? raw : raw.substr(static_cast<size_t>(body));
    if (body >= 0) source.remove_prefix(afterTableOfContents(source));
    const char* const s = source.data();
    const size_t n = source.size();
    const size_t lastGt = html_to_text_detail::LastTagEnd(source);
    // Each piece but the first begins right after a ">", out of any tag and after no CR, so
    // that its text is made without the pieces before it; in UTF-8, where a character begins.
    std::vector<size_t> starts{0};
    for (size_t from = chunk; from < n; from = starts.back() + chunk) {
        const void* gt = std::memchr(s + from, '>', n - from);
        if (!gt) break;
        const size_t after = static_cast<size_t>(static_cast<const char*>(gt) - s) + 1;
        if (after >= n) break;
        starts.push_back(after);
    }
    starts.push_back(n);
    const size_t pieces = starts.size() - 1;
    // A piece's text is its bytes or fewer (decoded, in UTF-8), with a lone CR or LF made two:
    // so much room in one block for every slot. A longer piece than the slots are made for (a
    // long run of text without a tag) is made here when its turn comes, written as it is
    // found; so is one whose text outgrows the room, as a text for UTF-8 may with "&#N;" for a
    // short name, or a UTF-8 page with "&#N;" for a character Windows-1251 lacks.
    const size_t fits = SlotChunkLength(starts, chunk);
    const size_t room = 2 * fits;
    const bool encode = out.charset() == PageCharset::Utf8;
    std::vector<PieceText> slots(parallel ? SlotsToMakeInOrder(pieces, threads.threads) : 1);
    const std::unique_ptr<char[]> block(new char[slots.size() * room]);
    for (size_t k = 0; k < slots.size(); ++k) slots[k].at = block.get() + k * room;
    // The text of a piece, made from the page's bytes as they are: the tags, line breaks and
    // references of UTF-8 are those of its Windows-1251, so only the runs of text between
    // them are decoded, a run being a part of the page where a character begins and ends.
    // A character Windows-1251 lacks is decoded as a reference, which the page decoded whole
    // would show to the walk as well: one of the codes 128 to 159 becomes the character of
    // Windows-1252 it stands for.
    const auto isRun = [s, n](std::string_view text) {
        return text.data() >= s && text.data() < s + n;
    };
    const auto textOf = [&](const PieceText& piece, auto&& sink) {
        html_to_text_detail::JoinLinesOutsideTags(s, piece.begin, piece.end, lastGt, sink, charset);
    };
    DecodedUtf8 decoded;  // a run of a piece made when put
    const auto writeDecoded = [&](std::string_view text) {
        if (!isRun(text)) return out.write(text);
        decoded.clear();
        decoded.append(text);
        html_to_text_detail::DecodeReferences(decoded.view(), charset, write);
    };
    MakeInOrder<PieceText>(
        pieces, parallel ? threads.threads : 0, slots,
        [&](size_t j, PieceText& piece) {
            piece.size = 0;
            piece.begin = starts[j];
            piece.end = starts[j + 1];
            piece.tooLong = piece.end - piece.begin > fits;
            if (piece.tooLong) return;
            // Counted here and stored once: the slots share cache lines with their
            // neighbours, which other threads are filling.
            char* const at = piece.at;
            size_t size = 0;
            bool outgrown = false;
            const auto put = [&](std::string_view text) {
                if (outgrown || text.size() > room - size) {
                    outgrown = true;
                    return;
                }
                std::memcpy(at + size, text.data(), text.size());
                size += text.size();
            };
            if (!utf8) {
                textOf(piece, put);
            } else {
                // The piece decoded, as the page decoded whole holds it, and its text made
                // from that: decoding the runs between tags and breaks one by one costs a call
                // for every line. It goes a part of about kPart bytes at a time, each ending
                // at a ">", so that a part's text is made while the processor's cache still
                // holds it decoded; each part's tags, breaks and references are where the
                // page's are, and so is its last ">", the place a "<" opens a tag only before.
                constexpr size_t kPart = size_t{32} << 10;
                if (piece.decodedRoom < piece.end - piece.begin + kDecodeSlack) {
                    piece.decodedRoom = fits + kDecodeSlack;
                    piece.decoded = std::make_unique_for_overwrite<char[]>(piece.decodedRoom);
                }
                char* const d = piece.decoded.get();
                for (size_t from = piece.begin; from < piece.end && !outgrown;) {
                    size_t to = piece.end;
                    if (piece.end - from > 2 * kPart) {
                        const void* gt =
                            std::memchr(s + from + kPart, '>', piece.end - from - kPart);
                        if (gt) to = static_cast<size_t>(static_cast<const char*>(gt) - s) + 1;
                    }
                    size_t written = 0, lastGtThere = SIZE_MAX;
                    const auto decode = [&](size_t a, size_t b) {
                        const std::string_view part(s + a, b - a);
                        const Utf8Decoding got =
                            DecodeUtf8(part, d + written, piece.decodedRoom - written, n - a);
                        written += got.written;
                        return got.read == part.size();
                    };
                    bool whole;
                    if (lastGt >= from && lastGt < to) {
                        whole = decode(from, lastGt);
                        lastGtThere = written;
                        whole = whole && decode(lastGt, to);
                    } else {
                        whole = decode(from, to);
                        if (lastGt < from) lastGtThere = 0;
                    }
                    // A piece whose characters Windows-1251 lacks outgrow the room is made
                    // when put.
                    outgrown = !whole;
                    if (!outgrown)
                        html_to_text_detail::JoinLinesOutsideTags(d, 0, written, lastGtThere, put,
                                                                  charset);
                    from = to;
                }
            }
            piece.size = size;
            piece.tooLong = outgrown;
            if (!encode || outgrown) return;
            if (piece.encodedRoom < 3 * size) {
                piece.encodedRoom = 3 * room;
                piece.encoded = std::make_unique_for_overwrite<char[]>(piece.encodedRoom);
            }
            piece.encodedUpTo =
                EncodeUtf8Piece(std::string_view(at, size), piece.encoded.get(), piece.encodedSize);
        },
        [&](size_t, const PieceText& piece) {
            const std::string_view text(piece.at, piece.size);
            if (piece.tooLong && utf8) {
                textOf(piece, writeDecoded);
            } else if (piece.tooLong) {
                textOf(piece, write);
            } else if (encode) {
                // No META tag counts in a text: the writer has no declarations to set.
                out.writeEncoded(text.substr(0, piece.encodedUpTo),
                                 {piece.encoded.get(), piece.encodedSize}, true);
                if (piece.encodedUpTo < text.size()) out.write(text.substr(piece.encodedUpTo));
            } else if (!text.empty()) {
                out.write(text);
            }
        });
    if (html_to_text_detail::LacksFinalBreak(raw)) out.write("\r\n");
}

}  // namespace vantorel
