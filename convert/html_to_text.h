// SPDX-License-Identifier: GPL-2.0-or-later
// HTML to text: keeps what stands between the tags of a page's body, its character
// references read as the characters they stand for.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "settings/settings.h"

namespace vantorel {

inline constexpr std::string_view kNotHtmlMessage = "Этот текст не является текстом HTML!";

// Where the text is taken from: document from its first "<body" after the first character
// (letter case ignored), or the whole document when there is none. A table of contents right
// after the body tag (<div class="toc"> or <nav class="toc">, white space before it) is left
// out: the text begins after its closing tag.
std::string_view HtmlTextSource(std::string_view document);

// The runs of text between the tags of source, a tag being from "<" to the next ">": calls
// sink(std::string_view) with each in order, every run a non-empty part of source itself.
// Text after the last tag and a "<" without a later ">" are kept.
template <class Sink>
void ForEachRunBetweenTags(std::string_view source, Sink&& sink) {
    const char* p = source.data();
    const char* const end = p + source.size();
    while (p < end) {
        const auto* open =
            static_cast<const char*>(std::memchr(p, '<', static_cast<size_t>(end - p)));
        if (!open) break;
        const auto* close = static_cast<const char*>(
            std::memchr(open + 1, '>', static_cast<size_t>(end - open - 1)));
        // A "<" that no ">" follows does not open a tag: it and all after it are text.
        if (!close) break;
        if (open > p) sink(std::string_view(p, static_cast<size_t>(open - p)));
        p = close + 1;
    }
    if (p < end) sink(std::string_view(p, static_cast<size_t>(end - p)));  // after the last tag
}

namespace html_to_text_detail {

// What a character reference becomes in the text.
struct DecodedReference {
    size_t length = 0;  // of the reference, "&" and ";" included; 0: it stays as written
    unsigned char size = 0;
    char bytes[20];  // two references "&#1114111;" at the most

    std::string_view text() const { return std::string_view(bytes, size); }
};

// The reference that starts text (text[0] is "&") as the text written in charset holds it.
// HTML5's references are read as a browser reads a page's text (HtmlReference, the old names
// without ";" too) and become their characters in Windows-1251. One of a character that
// Windows-1251 lacks stays as written; for a text written in UTF-8 it becomes "&#N;", which
// CharsetWriter writes as that character. One of CR or LF stays, the lines being the page's,
// and so does an "&" before "#N;", which the text would read as the character N.
DecodedReference DecodeReference(std::string_view text, PageCharset charset);

// Gives sink the text of run, a run of a page's text, its references decoded: the pieces of
// run between them and what they become. Only an "&" costs more than the search for one.
template <class Sink>
void DecodeReferences(std::string_view run, PageCharset charset, Sink& sink) {
    const char* const s = run.data();
    const size_t n = run.size();
    size_t from = 0;  // where the text not yet given to sink begins
    for (size_t at = 0; at < n;) {
        const auto* amp = static_cast<const char*>(std::memchr(s + at, '&', n - at));
        if (!amp) break;
        at = static_cast<size_t>(amp - s);
        const DecodedReference d = DecodeReference(run.substr(at), charset);
        if (d.length == 0) {
            ++at;
            continue;
        }
        if (at > from) sink(run.substr(from, at - from));
        sink(d.text());
        from = at += d.length;
    }
    if (n > from) sink(run.substr(from));
}

}  // namespace html_to_text_detail

// The engine, as the pieces of text it keeps: the runs of HtmlTextSource(document), their
// references decoded for a text written in charset (DecodeReference). A caller can so write
// the text out without building it. Each piece is non-empty; it is a part of document or,
// for a reference, lasts until sink returns.
template <class Sink>
void ForEachTextSpan(std::string_view document, Sink&& sink,
                     PageCharset charset = PageCharset::Windows1251) {
    ForEachRunBetweenTags(HtmlTextSource(document), [&sink, charset](std::string_view run) {
        html_to_text_detail::DecodeReferences(run, charset, sink);
    });
}

namespace html_to_text_detail {

// Where 64 bytes hold a "<", a ">", a CR, an LF and an "&": bit k for byte k.
struct BlockMasks {
    std::uint64_t lt = 0, gt = 0, cr = 0, lf = 0, amp = 0;
};

inline BlockMasks ScalarBlockMasks(const unsigned char* p) {
    BlockMasks m;
    for (int k = 0; k < 64; ++k) {
        const std::uint64_t bit = std::uint64_t{1} << k;
        if (p[k] == '<') m.lt |= bit;
        if (p[k] == '>') m.gt |= bit;
        if (p[k] == '\r') m.cr |= bit;
        if (p[k] == '\n') m.lf |= bit;
        if (p[k] == '&') m.amp |= bit;
    }
    return m;
}

inline BlockMasks BlockMasksOf(const unsigned char* p) {
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i gt = _mm_set1_epi8('>');
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i amp = _mm_set1_epi8('&');
    const auto mask = [](__m128i eq) { return std::uint64_t(unsigned(_mm_movemask_epi8(eq))); };
    BlockMasks m;
    __m128i amps[4];
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        m.lt |= mask(_mm_cmpeq_epi8(v, lt)) << (16 * k);
        m.gt |= mask(_mm_cmpeq_epi8(v, gt)) << (16 * k);
        m.cr |= mask(_mm_cmpeq_epi8(v, cr)) << (16 * k);
        m.lf |= mask(_mm_cmpeq_epi8(v, lf)) << (16 * k);
        amps[k] = _mm_cmpeq_epi8(v, amp);
    }
    // Most blocks hold no "&": one test tells.
    const __m128i anyAmp =
        _mm_or_si128(_mm_or_si128(amps[0], amps[1]), _mm_or_si128(amps[2], amps[3]));
    if (_mm_movemask_epi8(anyAmp) != 0) {
        for (int k = 0; k < 4; ++k) m.amp |= mask(amps[k]) << (16 * k);
    }
    return m;
#else
    return ScalarBlockMasks(p);
#endif
}

// Yes when raw, not empty, ends its last line without a break: joining gives it one.
inline bool LacksFinalBreak(std::string_view raw) {
    return raw.back() != '\r' && raw.back() != '\n';
}

// Where the last ">" of source is, 0 when there is none: a "<" opens a tag only before it.
inline size_t LastTagEnd(std::string_view source) {
    const void* hit = memrchr(source.data(), '>', source.size());
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - source.data()) : 0;
}

// ForEachTextSpanJoiningLines's walk over s[begin, end), begun out of a tag and after no CR:
// at the start of the text or right after a ">", as the tag or text before ends there.
// lastGt is the text's LastTagEnd. Gives sink the pieces of the range, its text up to end
// included, references decoded for charset; a CR at end - 1 is lone. A reference holds no
// "<", ">", CR or LF, so it lies inside one run of text wherever the range is cut.
template <class Sink>
void JoinLinesOutsideTags(const char* s, size_t begin, size_t end, size_t lastGt, Sink& sink,
                          PageCharset charset) {
    constexpr std::string_view kBreak = "\r\n";
    const auto* const u = reinterpret_cast<const unsigned char*>(s);
    size_t runStart = begin;  // where the text not yet given to sink begins
    bool inTag = false;
    std::uint64_t carry = 0;  // a CR at the last byte of the block before
    unsigned char last[64];
    for (size_t base = begin;; base += 64) {
        // The last bytes, fewer than 64, are read padded with zero bytes, which are no byte
        // of interest; a CR at the very end so shows as lone at place end.
        const bool full = base + 64 <= end;
        const unsigned char* p = u + base;
        if (!full) {
            std::memset(last, 0, sizeof last);
            std::memcpy(last, p, end - base);
            p = last;
        }
        const BlockMasks m = BlockMasksOf(p);
        // Place k is lone when a CR is not followed by an LF there or an LF does not follow a
        // CR: a lone LF at k, or, when the byte before is a CR (afterCr), a lone CR at k - 1.
        const std::uint64_t afterCr = (m.cr << 1) | carry;
        carry = m.cr >> 63;
        const std::uint64_t lone = afterCr ^ m.lf;
        std::uint64_t opens = m.lt;  // the "<" before lastGt
        if (lastGt <= base)
            opens = 0;
        else if (lastGt - base < 64)
            opens &= (std::uint64_t{1} << (lastGt - base)) - 1;
        // In a tag only its ">" matters; in text a lone break, a "<" that opens a tag and an
        // "&" that may start a reference. A block without an "&" is walked without looking
        // for one: a page with few pays only for the search.
        const auto walk = [&](auto amps) {
            std::uint64_t ahead = ~std::uint64_t{0};  // the places not yet passed
            for (;;) {
                const std::uint64_t events = ahead & (inTag ? m.gt : opens | lone | amps);
                if (events == 0) break;
                const int k = std::countr_zero(events);
                const std::uint64_t bit = std::uint64_t{1} << k;
                const size_t i = base + static_cast<size_t>(k);
                ahead = ~((std::uint64_t{2} << k) - 1);
                if (inTag) {
                    inTag = false;
                    runStart = i + 1;
                    continue;
                }
                if (lone & bit) {
                    const size_t at = (afterCr & bit) ? i - 1 : i;  // the lone CR or LF
                    if (at > runStart) sink(std::string_view(s + runStart, at - runStart));
                    sink(kBreak);
                    runStart = at + 1;
                }
                if (opens & bit) {
                    if (i > runStart) sink(std::string_view(s + runStart, i - runStart));
                    inTag = true;
                }
                if (amps & bit) {
                    // What follows the reference is read on from the next place of interest:
                    // a reference holds none, so none lies before its end, even in a later
                    // block.
                    const DecodedReference d =
                        DecodeReference(std::string_view(s + i, end - i), charset);
                    if (d.length == 0) continue;
                    if (i > runStart) sink(std::string_view(s + runStart, i - runStart));
                    sink(d.text());
                    runStart = i + d.length;
                }
            }
        };
        if (m.amp == 0)
            walk(std::integral_constant<std::uint64_t, 0>());
        else
            walk(m.amp);
        if (!full) break;
    }
    // Every tag has closed by end: by lastGt, or at the ">" the next range begins after.
    if (end > runStart) sink(std::string_view(s + runStart, end - runStart));
}

}  // namespace html_to_text_detail

// The text of a page as a file holds it: what HtmlToText keeps of the page read as an HTML
// file is read (JoinLinesCrLf: a line ends at CR LF, at a lone CR and at a lone LF, each
// written CR LF, and a last line without a break gets one), its references decoded for a
// text written in charset. Done in one pass over raw, the joined page never built. Calls
// sink(std::string_view) with each piece in order, every piece non-empty: a part of raw, the
// break "\r\n" or what a reference becomes, which lasts until sink returns.
//
// Joining and stripping commute piece by piece: "<" and ">" are no line break, so the tags
// and the "<body" found in raw are those of the joined page, and a break is never split by a
// tag; a line break inside a tag goes with it. What joining does to a break depends only on
// its neighbour bytes in raw: "\r<b>\n" is two breaks.
template <class Sink>
void ForEachTextSpanJoiningLines(std::string_view raw, Sink&& sink,
                                 PageCharset charset = PageCharset::Windows1251) {
    if (raw.empty()) return;
    const std::string_view source = HtmlTextSource(raw);
    html_to_text_detail::JoinLinesOutsideTags(
        source.data(), 0, source.size(), html_to_text_detail::LastTagEnd(source), sink, charset);
    if (html_to_text_detail::LacksFinalBreak(raw)) sink(std::string_view("\r\n"));
}

class PageSink;
struct StreamThreads;

// How WriteTextJoiningLines reads a page's bytes: as the document holds them, or as the UTF-8
// of a UTF-8 page without its byte-order mark, decoded as Windows1251PageOf decodes it (but
// for its declarations, which PageForText minds) a piece at a time, never whole.
enum class PageCoding { Windows1251, Utf8 };

// The pieces of ForEachTextSpanJoiningLines written to out, for a text written in charset
// (out being a CharsetWriter for charset, or the text itself in Windows-1251). A page of at
// least twice threads.chunk bytes is cut after a ">" every chunk bytes or so; up to
// threads.threads threads make the text of a piece each, and encode it when out writes UTF-8,
// put out in order. A shorter UTF-8 page is cut so too, its pieces made here one by one. The
// bytes are the same either way.
void WriteTextJoiningLines(std::string_view raw, PageSink& out, const StreamThreads& threads,
                           PageCharset charset = PageCharset::Windows1251,
                           PageCoding coding = PageCoding::Windows1251);

// Yes when "<head>", "</head>" or "<html>" (any letter case) starts after the first character
// of text: the test of a document being a page.
bool IsHtmlText(std::string_view text);

// The engine's whole text: the pieces of ForEachTextSpan joined. In Windows-1251, as the
// editor holds it, the text is never longer than document.
std::string HtmlToText(std::string_view document, PageCharset charset = PageCharset::Windows1251);

}  // namespace vantorel
