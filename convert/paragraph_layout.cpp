// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/paragraph_layout.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/text_options.h"

namespace vantorel {
namespace {

// ---------------------------------------------------------------------------------------
// The numbers of the rules, chosen on the cases of tests/paragraph_layout_test.cpp.

// Blank: so many runs of lines between empty lines at least, and at most so many lines a
// run on average. A collection of pieces set apart by other marks ("%" lines) holds a few
// empty lines among hundreds of lines: its runs are no paragraphs.
constexpr int kLeastBlocks = 3;
constexpr int kMostLinesPerBlock = 24;
// Blank: of the lines after a run's first line, fewer than one in kIndentShare, and fewer
// than kMostIndents in all, begin with a blank. The second makes an indented text certain
// after its first kMostIndents indented paragraphs inside runs: the rest is not read.
constexpr int kIndentShare = 20;
constexpr int kMostIndents = 32;
// Lines: at least so many lines; a line longer than kLongLine counts as a paragraph.
constexpr int kLeastLines = 3;
constexpr std::ptrdiff_t kLongLine = 80;

// ---------------------------------------------------------------------------------------
// Characters.

constexpr unsigned char kRightDoubleQuote = 0x94;  // ”

bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }

// What may stand after the mark that ends a sentence: a closing quote or bracket.
bool isClosing(unsigned char c) {
    return c == '"' || c == '\'' || c == ')' || c == ']' ||
           c == static_cast<unsigned char>(kRightGuillemet) || c == kRightDoubleQuote;
}

bool isSentenceMark(unsigned char c) {
    return c == '.' || c == '!' || c == '?' || c == static_cast<unsigned char>(kEllipsis);
}

// ---------------------------------------------------------------------------------------
// Lines.

// Bit k set where p[k] is a CR or an LF, for the 64 bytes from p.
std::uint64_t breaksIn64(const unsigned char* p) {
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        const __m128i hit = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
        mask |= std::uint64_t(unsigned(_mm_movemask_epi8(hit))) << (16 * k);
    }
#else
    for (int k = 0; k < 64; ++k)
        if (p[k] == '\r' || p[k] == '\n') mask |= std::uint64_t{1} << k;
#endif
    return mask;
}

// Calls visit(begin, end) with each line of text that begins in its first kLayoutWindow
// bytes, [begin, end) without the line's break, until visit returns false. A line ends at
// CR LF, a lone CR or a lone LF; a last line without a break is a line too.
template <class Visit>
void forEachLine(std::string_view text, Visit&& visit) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t start = 0;  // of the line being read
    // The line ends at the break at: false when no more lines are to be read.
    const auto lineEnds = [&](size_t at) {
        if (!visit(s + start, s + at)) return false;
        start = at + 1 + static_cast<size_t>(s[at] == '\r' && at + 1 < n && s[at + 1] == '\n');
        return start < kLayoutWindow;
    };
    size_t i = 0;
    for (; i + 64 <= n; i += 64)
        for (std::uint64_t m = breaksIn64(s + i); m != 0; m &= m - 1) {
            const size_t at = i + static_cast<size_t>(std::countr_zero(m));
            // The LF of a CR LF lies before the next line's start.
            if (at >= start && !lineEnds(at)) return;
        }
    for (; i < n; ++i)
        if ((s[i] == '\r' || s[i] == '\n') && i >= start && !lineEnds(i)) return;
    if (start < n) visit(s + start, s + n);
}

bool isEmptyLine(const unsigned char* b, const unsigned char* e) {
    return std::all_of(b, e, isBlank);
}

// What recognition takes from a line.
struct LineShape {
    bool empty = true;          // blanks only
    bool indented = false;      // begins with a blank
    bool endsSentence = false;  // ends with a sentence mark, perhaps before closing ones
    bool paragraph = false;     // long, or ends a sentence of two words or more
};

LineShape shapeOf(const unsigned char* b, const unsigned char* e) {
    const unsigned char* first = b;  // the first non-blank
    while (first < e && isBlank(*first)) ++first;
    if (first == e) return {};
    const unsigned char* last = e;  // after the last non-blank
    while (isBlank(last[-1])) --last;
    const unsigned char* mark = last;
    while (mark > first && isClosing(mark[-1])) --mark;
    LineShape shape{.empty = false, .indented = first != b};
    shape.endsSentence = mark > first && isSentenceMark(mark[-1]);
    // A line of one word ("Конец.", "a!") is a heading or a fragment, not a paragraph.
    shape.paragraph =
        last - b > kLongLine || (shape.endsSentence && std::find_if(first, last, isBlank) != last);
    return shape;
}

// ---------------------------------------------------------------------------------------
// The evidence of the lines read.

struct Evidence {
    int blocks = 0;                 // runs of non-empty lines between empty lines
    int sentenceBlocks = 0;         // runs whose last line ends a sentence
    int lines = 0;                  // non-empty lines
    int continuations = 0;          // lines after the first of their run
    int indentedContinuations = 0;  // of them, those that begin with a blank
    int paragraphLines = 0;         // lines whose shape is a paragraph's
    bool indented = false;          // some line begins with a blank
};

// Gathers the evidence line by line; line() returns false once the text is certain to be an
// indented one.
class EvidenceReader {
public:
    bool line(const unsigned char* b, const unsigned char* e) {
        const LineShape shape = shapeOf(b, e);
        if (shape.empty) {
            endBlock();
            return true;
        }
        ++ev_.lines;
        ev_.indented |= shape.indented;
        ev_.paragraphLines += shape.paragraph;
        lastEndsSentence_ = shape.endsSentence;
        if (!inBlock_) {
            inBlock_ = true;
            return true;
        }
        ++ev_.continuations;
        return !shape.indented || ++ev_.indentedContinuations < kMostIndents;
    }

    const Evidence& finish() {
        endBlock();
        return ev_;
    }

private:
    void endBlock() {
        if (!inBlock_) return;
        ++ev_.blocks;
        ev_.sentenceBlocks += lastEndsSentence_;
        inBlock_ = false;
    }

    Evidence ev_;
    bool inBlock_ = false;
    bool lastEndsSentence_ = false;
};

bool isBlankLayout(const Evidence& ev) {
    const int indents = ev.indentedContinuations;
    return ev.blocks >= kLeastBlocks && ev.lines <= kMostLinesPerBlock * ev.blocks &&
           2 * ev.sentenceBlocks >= ev.blocks && indents < kMostIndents &&
           (indents == 0 || kIndentShare * indents < ev.continuations);
}

bool isLinesLayout(const Evidence& ev) {
    return ev.blocks <= 1 && !ev.indented && ev.lines >= kLeastLines &&
           2 * ev.paragraphLines > ev.lines;
}

// Whether an empty line stands between two of the lines read.
bool hasEmptyLineBetween(std::string_view text) {
    bool seenLine = false, emptyAfterLine = false, found = false;
    forEachLine(text, [&](const unsigned char* b, const unsigned char* e) {
        if (isEmptyLine(b, e)) {
            emptyAfterLine = seenLine;
            return true;
        }
        found = emptyAfterLine;
        seenLine = true;
        return !found;
    });
    return found;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The entry points.

ParagraphLayout RecogniseParagraphLayout(std::string_view text) {
    EvidenceReader reader;
    forEachLine(text, [&reader](const unsigned char* b, const unsigned char* e) {
        return reader.line(b, e);
    });
    const Evidence& ev = reader.finish();
    if (isBlankLayout(ev)) return ParagraphLayout::Blank;
    if (isLinesLayout(ev)) return ParagraphLayout::Lines;
    return ParagraphLayout::Indent;
}

ParagraphLayout ParagraphLayoutFor(ParagraphConvention convention, std::string_view text) {
    switch (convention) {
        case ParagraphConvention::Auto:
            return RecogniseParagraphLayout(text);
        case ParagraphConvention::Indent:
            return ParagraphLayout::Indent;
        case ParagraphConvention::Blank:
            return hasEmptyLineBetween(text) ? ParagraphLayout::Blank : ParagraphLayout::Lines;
    }
    return ParagraphLayout::Indent;
}

}  // namespace vantorel
