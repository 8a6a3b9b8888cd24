// SPDX-License-Identifier: GPL-2.0-or-later
// The options for texts of today that change how the text of a page's lines is written:
// typographic quotes, dashes and ellipses, and "<", ">" and "&" written as references.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/links.h"
#include "settings/settings.h"

namespace vantorel {

// Windows-1251 codes of the typographic characters.
inline constexpr char kLeftGuillemet = '\xAB';   // «
inline constexpr char kRightGuillemet = '\xBB';  // »
inline constexpr char kLowQuote = '\x84';        // „
inline constexpr char kHighQuote = '\x93';       // “
inline constexpr char kEmDash = '\x97';          // —
inline constexpr char kEllipsis = '\x85';        // …

// Whether text at from (0-based) starts a character reference that HTML5 knows, ";" and all:
// one of its named references ("&amp;", "&hellip;"), or "&#" and decimal digits or "&#x" and
// hexadecimal digits of a code a browser reads as a character ("&#8776;", not "&#0;").
bool StartsReference(std::string_view text, size_t from);

// Writes the text of a page's lines as the options say. Typography: a straight double quote
// opens after a blank, a line start or an opening bracket or quote and closes elsewhere, as
// «» and nested as „“, the depth starting afresh with each paragraph; "-" and "--" with a
// blank or the line's start before and a blank or the line's end after become "—"; "..."
// becomes "…". Without escaping, nothing inside a tag of the text is changed: a "<" and a
// letter, "/" or "!" up to a ">" on the same line (any other "<" is text); such tags do not
// count as what stands before a quote. An address that the links would make (see
// FindLinkableAddresses) is left as written, and so are the dots right after it. Escaping:
// "<", ">" and "&" become "&lt;", "&gt;" and "&amp;", except an "&" that starts a reference,
// also inside addresses.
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
    // How deep the open quotes of the paragraph are nested, for a walk over the lines that
    // goes on from where another left off.
    int depth() const { return depth_; }
    void setDepth(int depth) { depth_ = depth; }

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
    // Of the tags of a line passed over so far: the run of adjacent ones that ended last, and
    // where on no ">" is left.
    struct LineTags {
        size_t begin = std::string_view::npos, end = std::string_view::npos;
        size_t unclosedFrom = std::string_view::npos;
    };
    // Where the text goes on after the "<" at i: after the tag it starts, if it starts one.
    static size_t afterTag(std::string_view line, size_t i, LineTags& tags) {
        if (i + 1 >= line.size() || i >= tags.unclosedFrom || !StartsTag(line[i + 1])) return i + 1;
        const size_t close = line.find('>', i + 2);
        if (close == std::string_view::npos) {
            tags.unclosedFrom = i;
            return i + 1;
        }
        if (i != tags.end) tags.begin = i;
        tags.end = close + 1;
        return close + 1;
    }
    // Whether the character at i of a line is in an address that is kept; made says whether
    // kept_ is made for the line yet. Out of line, as it is seldom asked.
    [[gnu::noinline]] bool keptInLine(std::string_view line, size_t readable, size_t i,
                                      bool& made) {
        if (!made) {
            kept_.emplace(line, readable, escape_);
            made = true;
        }
        return kept_->covers(i);
    }
    // Whether a straight quote at i opens.
    bool opensAt(std::string_view line, size_t i, size_t lastOpened, const LineTags& tags) const;

    // The addresses of a line and the dots right after each, which typography leaves as they
    // are: looked for only when a character would change and an address may hold it, and only
    // as far as it, so that each line is read once at most.
    class KeptAddresses {
    public:
        // readable: how many bytes from the line's start may be read (at least its length).
        KeptAddresses(std::string_view line, size_t readable, bool escaped)
            : line_(line), readable_(readable), escaped_(escaped) {}
        // Whether i, a character that typography would change, is kept; i is never less than
        // at the call before.
        bool covers(size_t i) {
            if (!markNear(i)) return false;
            while (end_ <= i && !done_) findNext();
            return begin_ <= i && i < end_;
        }

    private:
        // Whether an address may hold i, or its dots after it do: such an address begins no
        // more than eight characters before the last blank before i (its end is looked for
        // from nine characters on), and its IsAddressMark stands from there to i. What was
        // looked at for an earlier i is not looked at again.
        bool markNear(size_t i) {
            for (size_t k = i; k > blanksTo_; --k) {
                if (line_[k - 1] != ' ') continue;
                lastBlank_ = k - 1;
                break;
            }
            blanksTo_ = std::max(blanksTo_, i);
            const size_t from = lastBlank_ == kNone || lastBlank_ < 8 ? 0 : lastBlank_ - 8;
            marksTo_ = std::max(marksTo_, from);
#if defined(__SSE2__)
            // Sixteen bytes at a time where they may be read; only ":", "@" and "." need a look.
            const __m128i colon = _mm_set1_epi8(':'), at = _mm_set1_epi8('@');
            const __m128i dot = _mm_set1_epi8('.');
            for (; marksTo_ <= i && marksTo_ + 16 <= readable_; marksTo_ += 16) {
                const __m128i v =
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(line_.data() + marksTo_));
                unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(
                    _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, colon), _mm_cmpeq_epi8(v, at)),
                                 _mm_cmpeq_epi8(v, dot))));
                const size_t upTo = std::min<size_t>(16, i + 1 - marksTo_);
                if (upTo < 16) mask &= (1u << upTo) - 1;
                for (; mask; mask &= mask - 1) markAt(marksTo_ + __builtin_ctz(mask));
                if (upTo < 16) {
                    marksTo_ += upTo;
                    break;
                }
            }
#endif
            for (; marksTo_ <= i; ++marksTo_) markAt(marksTo_);
            return lastMark_ != kNone && lastMark_ >= from;
        }
        void markAt(size_t k) {
            const char c = line_[k];
            const char before = k > 0 ? static_cast<char>(line_[k - 1] | 0x20) : ' ';
            const bool mayBe = c == '@' || (c == '.' && before == 'w') ||
                               (c == ':' && (before == 'p' || before == 's' || before == 'o'));
            if (mayBe && IsAddressMark(line_, k)) lastMark_ = k;
        }

        void findNext() {
            if (!addresses_) addresses_.emplace(line_, escaped_);
            TextRange r;
            if (!addresses_->next(r)) {
                done_ = true;
                return;
            }
            begin_ = r.begin;
            end_ = r.end;
            while (end_ < line_.size() && line_[end_] == '.') ++end_;
        }

        std::string_view line_;
        size_t readable_;
        bool escaped_;
        size_t lastBlank_ = kNone, blanksTo_ = 0;  // the last blank before blanksTo_
        size_t lastMark_ = kNone, marksTo_ = 0;    // the last mark before marksTo_ looked at
        std::optional<LineAddresses> addresses_;
        size_t begin_ = 0, end_ = 0;
        bool done_ = false;
    };

    static constexpr size_t kNone = std::string_view::npos;
    static constexpr int kLanes = 4;
    bool typography_, escape_;
    bool special_[256] = {};
    // The characters always looked for ('"', "<", ">", "&" as the options ask), each repeated
    // sixteen times; the first again where fewer.
    alignas(16) char lanes_[kLanes][16] = {};
    int depth_ = 0;
    std::optional<KeptAddresses> kept_;  // of the line put writes
};

template <class W>
void TextStyler::put(W& w, std::string_view line, size_t readable) {
    const size_t n = line.size();
    readable = std::max(readable, n);
    const char* const s = line.data();
    size_t run = 0;                              // start of the text not yet written
    size_t lastOpened = std::string_view::npos;  // the last quote that opened
    size_t i = 0;
    LineTags tags;
    bool keptMade = false;  // kept_ is made for the line
    const auto keeps = [&](size_t at) { return keptInLine(line, readable, at, keptMade); };
    const auto flush = [&](size_t to) {
        if (to > run) w.put(std::string_view(s + run, to - run));
    };
    while (i < n) {
        i = nextSpecial(s, i, n, readable);
        if (i == n) break;
        const char c = s[i];
        if (c == '<' || c == '>' || c == '&') {
            if (!escape_) {
                i = c == '<' ? afterTag(line, i, tags) : i + 1;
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
            if (keeps(i)) {
                ++i;
                continue;
            }
            flush(i);
            if (opensAt(line, i, lastOpened, tags)) {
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
            if (k - i <= 2 && (i == 0 || blank(s[i - 1])) && (k == n || blank(s[k])) && !keeps(i)) {
                flush(i);
                w.put(kEmDash);
                run = k;
            }
            i = k;
        } else {  // '.'
            if (i + 2 < n && s[i + 1] == '.' && s[i + 2] == '.' && !keeps(i)) {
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
