// SPDX-License-Identifier: GPL-2.0-or-later
// The options for texts of today that change how the text of a page's lines is written:
// typographic quotes, dashes and ellipses, and "<", ">" and "&" written as references.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "settings/settings.h"

namespace vantorel {

// Windows-1251 codes of the typographic characters.
inline constexpr char kLeftGuillemet = '\xAB';   // «
inline constexpr char kRightGuillemet = '\xBB';  // »
inline constexpr char kLowQuote = '\x84';        // „
inline constexpr char kHighQuote = '\x93';       // “
inline constexpr char kEmDash = '\x97';          // —
inline constexpr char kEllipsis = '\x85';        // …

// Whether text at from starts a character reference: "&" and a name, "#" and decimal digits
// or "#x" and hexadecimal digits, then ";".
bool StartsReference(std::string_view text, size_t from);

// Writes the text of a page's lines as the options say. Typography: a straight double quote
// opens after a blank, a line start or an opening bracket or quote and closes elsewhere, as
// «» and nested as „“, the depth starting afresh with each paragraph; "-" and "--" with a
// blank or the line's start before and a blank or the line's end after become "—"; "..."
// becomes "…". Without escaping, nothing inside a "<…>" of the text is changed, and such a
// tag does not count as what stands before a quote. Escaping: "<", ">" and "&" become
// "&lt;", "&gt;" and "&amp;", except an "&" that starts a reference.
class TextStyler {
public:
    TextStyler(bool typography, bool escape);
    // For the text of a paragraph-mode page, or (no typography) of a preformatted one.
    static TextStyler ForParagraphs(const ConversionSettings& s) {
        return TextStyler(s.typography, s.escape);
    }
    static TextStyler ForPreformatted(const ConversionSettings& s) {
        return TextStyler(false, s.escape);
    }

    // Whether anything is changed at all.
    bool active() const { return typography_ || escape_; }
    // The most bytes n bytes of text are written as.
    size_t mostFor(size_t n) const { return escape_ ? 5 * n : n; }

    // A paragraph or heading begins: quotes nest afresh.
    void newParagraph() { depth_ = 0; }

    // Writes one line (or any run of text without a line break of the page) to w, which
    // has put(std::string_view) and put(char). readable, when more than the line's length,
    // is how many bytes from the line's start may be read.
    template <class W>
    void put(W& w, std::string_view line, size_t readable = 0);

    // The text as put writes it, with a styler of its own (the page title).
    std::string styled(std::string_view text) const;

private:
    bool special(unsigned char c) const { return special_[c]; }
    // Whether put may change s[i]: a "." only before another, a "-" only after a blank or at
    // the start (a dash starts so), the other special characters always.
    bool changes(const char* s, size_t i, size_t n) const {
        const auto c = static_cast<unsigned char>(s[i]);
        if (!special(c)) return false;
        if (c == '.') return i + 1 < n && s[i + 1] == '.';
        if (c == '-') return i == 0 || s[i - 1] == ' ' || s[i - 1] == '\t';
        return true;
    }
    // The first character from i on that put may change, or n; some it leaves may be among
    // them. Sixteen bytes at a time while readable bytes (readable >= n) go on far enough,
    // those after the line's end left out.
    size_t nextSpecial(const char* s, size_t i, size_t n, size_t readable) const {
        if (i == 0 && n > 0) {
            if (changes(s, 0, n)) return 0;
            i = 1;
        }
#if defined(__SSE2__)
        const auto at = [s](size_t from) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + from));
        };
        const __m128i dot = _mm_set1_epi8('.'), dash = _mm_set1_epi8('-');
        const __m128i space = _mm_set1_epi8(' '), tab = _mm_set1_epi8('\t');
        const auto* lanes = reinterpret_cast<const __m128i*>(lanes_);
        for (; i < n && i + 17 <= readable; i += 16) {
            const __m128i v = at(i);
            __m128i hit = _mm_cmpeq_epi8(v, _mm_load_si128(lanes));
            for (int k = 1; k < kLanes; ++k)
                hit = _mm_or_si128(hit, _mm_cmpeq_epi8(v, _mm_load_si128(lanes + k)));
            if (typography_) {
                const __m128i prev = at(i - 1);
                const __m128i blankBefore =
                    _mm_or_si128(_mm_cmpeq_epi8(prev, space), _mm_cmpeq_epi8(prev, tab));
                hit = _mm_or_si128(
                    hit, _mm_and_si128(_mm_cmpeq_epi8(v, dot), _mm_cmpeq_epi8(at(i + 1), dot)));
                hit = _mm_or_si128(hit, _mm_and_si128(_mm_cmpeq_epi8(v, dash), blankBefore));
            }
            unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(hit));
            if (n - i < 16) mask &= (1u << (n - i)) - 1;
            if (mask) return i + static_cast<size_t>(__builtin_ctz(mask));
        }
#endif
        while (i < n && !changes(s, i, n)) ++i;
        return std::min(i, n);
    }
    // Whether a straight quote at i opens.
    bool opensAt(std::string_view line, size_t i, size_t lastOpened) const;

    static constexpr int kLanes = 4;
    bool typography_, escape_;
    bool special_[256] = {};
    // The characters always looked for ('"', "<", ">", "&" as the options ask), each repeated
    // sixteen times; the first again where fewer.
    alignas(16) char lanes_[kLanes][16] = {};
    int depth_ = 0;
    bool inTag_ = false;  // inside a "<…>" of the text (typography without escaping)
};

template <class W>
void TextStyler::put(W& w, std::string_view line, size_t readable) {
    const size_t n = line.size();
    readable = std::max(readable, n);
    const char* const s = line.data();
    size_t run = 0;                              // start of the text not yet written
    size_t lastOpened = std::string_view::npos;  // the last quote that opened
    size_t i = 0;
    const auto flush = [&](size_t to) {
        if (to > run) w.put(std::string_view(s + run, to - run));
    };
    while (i < n) {
        if (inTag_) {
            const size_t close = line.find('>', i);
            if (close == std::string_view::npos) break;
            inTag_ = false;
            i = close + 1;
            continue;
        }
        i = nextSpecial(s, i, n, readable);
        if (i == n) break;
        const char c = s[i];
        if (c == '<' || c == '>' || c == '&') {
            if (!escape_) {
                if (c == '<') inTag_ = true;
                ++i;
                continue;
            }
            if (c == '&' && StartsReference(line, i)) {
                ++i;
                continue;
            }
            flush(i);
            w.put(c == '<' ? "&lt;" : c == '>' ? "&gt;" : "&amp;");
            run = ++i;
        } else if (c == '"') {
            flush(i);
            if (opensAt(line, i, lastOpened)) {
                w.put(depth_ == 0 ? kLeftGuillemet : kLowQuote);
                ++depth_;
                lastOpened = i;
            } else {
                w.put(depth_ >= 2 ? kHighQuote : kRightGuillemet);
                if (depth_ > 0) --depth_;
            }
            run = ++i;
        } else if (c == '-') {
            size_t k = i;
            while (k < n && s[k] == '-') ++k;
            const auto blank = [](char b) { return b == ' ' || b == '\t'; };
            if (k - i <= 2 && (i == 0 || blank(s[i - 1])) && (k == n || blank(s[k]))) {
                flush(i);
                w.put(kEmDash);
                run = k;
            }
            i = k;
        } else {  // '.'
            if (i + 2 < n && s[i + 1] == '.' && s[i + 2] == '.') {
                flush(i);
                w.put(kEllipsis);
                run = i += 3;
            } else {
                ++i;
            }
        }
    }
    flush(n);
}

}  // namespace vantorel
