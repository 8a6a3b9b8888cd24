// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/text_to_html.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/block_kinds.h"
#include "convert/links.h"
#include "convert/page_charset.h"
#include "convert/paragraph_layout.h"
#include "convert/recode.h"
#include "convert/table_of_contents.h"
#include "convert/text_options.h"
#include "core/big_buffer.h"
#include "core/cp1251.h"
#include "core/files.h"
#include "core/text.h"
#include "core/threads.h"

namespace vantorel {
namespace {

// ---------------------------------------------------------------------------------------
// Helpers

constexpr size_t kNone = std::string_view::npos;

// Texts longer than this are cut into pieces of kPieceLength characters, each extended to
// the next line end.
constexpr size_t kPieceThreshold = 12000;
constexpr size_t kPieceLength = 9999;

// 0-based index of the first CR LF in s at or after from; kNone when there is none.
size_t findCrLf(std::string_view s, size_t from = 0) {
    const char* const base = s.data();
    const char* p = base + from;
    const char* const end = base + s.size();
    while (p + 1 < end) {
        p = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(end - p - 1)));
        if (!p) return kNone;
        if (p[1] == '\n') return static_cast<size_t>(p - base);
        ++p;
    }
    return kNone;
}

// The growing page: appends without a capacity check per piece. Callers make room for
// everything a line can add before writing it.
class Output {
public:
    explicit Output(std::string& page) : page_(page) { at(page_.size()); }

    // Makes room for n more bytes.
    void makeRoom(size_t n) {
        if (static_cast<size_t>(end_ - p_) < n) grow(n);
    }
    void put(std::string_view v) {
        if (v.empty()) return;
        std::memcpy(p_, v.data(), v.size());
        p_ += v.size();
    }
    void put(char c) { *p_++ = c; }
    // Room for n more bytes to be written straight in, up to commit(the end of what was).
    char* reserve(size_t n) {
        makeRoom(n);
        return p_;
    }
    void commit(char* end) { p_ = end; }
    size_t size() const { return static_cast<size_t>(p_ - page_.data()); }
    // Cuts the page to what has been written.
    void finish() { page_.resize(size()); }

private:
    // The page's length runs ahead of what is written, a chunk at a time, so the buffer
    // reserved beforehand is touched only as far as it is used.
    static constexpr size_t kChunk = 64 * 1024;

    void grow(size_t n) {
        const size_t used = size();
        page_.resize(used + n + kChunk);
        at(used);
    }
    void at(size_t used) {
        p_ = page_.data() + used;
        end_ = page_.data() + page_.size();
    }

    std::string& page_;
    char* p_ = nullptr;
    char* end_ = nullptr;
};

// Writes into room made beforehand (reserve), without a check per piece.
struct Cursor {
    char* p;
    void put(std::string_view v) {
        if (v.empty()) return;
        std::memcpy(p, v.data(), v.size());
        p += v.size();
    }
    void put(char c) { *p++ = c; }
};

// The most a line adds to its own text: a closing, a scene break's or a heading's tags and a
// line break.
constexpr size_t kMarkupPerLine = 48;

// A scene break ("* * *") is a centred paragraph of its own.
constexpr std::string_view kSceneBreakOpen = "<p style=\"text-align:center\">";
// Lines are copied a block of this many bytes at a time where the text allows it.
constexpr size_t kCopyBlock = 64;

// Tested with a bit mask rather than branches: whether a line ends a sentence cannot be
// guessed.
bool endsSentence(char c) {
    constexpr std::uint64_t kEnds = std::uint64_t{1} << '.' | std::uint64_t{1} << '!' |
                                    std::uint64_t{1} << '?' | std::uint64_t{1} << ':';
    const auto b = static_cast<unsigned char>(c);
    return (b < 64) & static_cast<bool>((kEnds >> (b & 63)) & 1);
}

// Windows-1251 lower-case Cyrillic letters "а" to "я" lie above 0xDF.
bool isRussianLowerCase(int byte) { return byte > 0xDF; }

// ---------------------------------------------------------------------------------------
// Paragraph mode: the walk over a text, piece by piece and pass by pass.

// The next piece of the remaining text, taken off its front. Paragraphs separated by blank
// lines do not depend on where a text is cut: such a text is one piece.
std::string_view takePiece(std::string_view& remaining, bool blankLines) {
    size_t cut = remaining.size();
    if (remaining.size() > kPieceThreshold && !blankLines) {
        const size_t eol = findCrLf(remaining, kPieceLength);
        if (eol != kNone) cut = eol + 2;
    }
    const std::string_view piece = remaining.substr(0, cut);
    remaining.remove_prefix(cut);
    return piece;
}

// What follows a line's break in its piece: the first byte, or kNoRest when the line is the
// last of its piece. Only that byte ever matters to the conversion.
constexpr int kNoRest = -1;

int firstByteOf(std::string_view rest) {
    return rest.empty() ? kNoRest : static_cast<unsigned char>(rest[0]);
}

// The number of blanks at the start of text.
size_t leadingSpaces(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    return i;
}

// With paragraphs separated by blank lines, a line of blanks is an empty line: what follows a
// line's break as the conversion sees it then, CR for a line of blanks that ends with a line
// break and nothing for blanks up to the end.
int nextOf(std::string_view rest, bool blankLines) {
    if (!blankLines) return firstByteOf(rest);
    const size_t lead = leadingSpaces(rest);
    if (lead == rest.size()) return kNoRest;
    if (lead > 0 && rest.substr(lead).starts_with(LineBreak)) return '\r';
    return static_cast<unsigned char>(rest[0]);
}

// Walks text as the conversion cuts it. For each pass, after the blank lines before it are
// removed, calls visit.line(line, next, blanks) for a line (next: the first byte of what
// follows its line break in the piece) or visit.finalPart(part, blanksUsedItUp) for the last
// part of a piece. Either returns false to end the walk. Every character is visited: a short
// remainder after the last piece is a piece too. With blankLines, lines of blanks are blank
// lines too (nextOf), and the text is one piece.
template <class Visitor>
void walkText(std::string_view text, Visitor& visit, bool blankLines) {
    for (std::string_view remaining = text; !remaining.empty();) {
        std::string_view piece = takePiece(remaining, blankLines);
        for (;;) {
            int blanks = 0;
            for (;;) {
                size_t lead = blankLines ? leadingSpaces(piece) : 0;
                if (blankLines && lead == piece.size()) lead = 0;  // blanks to the end: no line
                if (!piece.substr(lead).starts_with(LineBreak)) break;
                piece.remove_prefix(lead + 2);
                ++blanks;
            }
            // Blanks up to the end are an empty last part.
            const bool blankRest = blankLines && leadingSpaces(piece) == piece.size();
            const size_t eol = piece.empty() || blankRest ? kNone : findCrLf(piece);
            if (eol == kNone) {
                if (blankRest) piece = {};
                if (!visit.finalPart(piece, (blanks > 0 || blankRest) && piece.empty())) return;
                break;
            }
            const std::string_view line = piece.substr(0, eol);
            piece.remove_prefix(eol + 2);
            if (!visit.line(line, nextOf(piece, blankLines), blanks)) return;
            if (piece.empty()) break;
        }
    }
}

// Whether line ends with "-" or "--" after a blank or at its start: with typography a dash,
// not a divided word.
bool endsWithDash(std::string_view line) {
    size_t i = line.size();
    while (i > 0 && line[i - 1] == '-') --i;
    const size_t hyphens = line.size() - i;
    return hyphens >= 1 && hyphens <= 2 && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t');
}

// A line with a blank line before it and an empty line after it is a heading.
bool headingByBlankLines(int next, int blanks) { return next == '\r' && blanks >= 1; }

// The page title: the first heading found by blank lines, looked for in the first part of
// the text only, so that the head can be written before the body. A title further on is
// put in by the converter at the end.
class TitleFinder {
public:
    bool line(std::string_view line, int next, int blanks) {
        if (headingByBlankLines(next, blanks)) {
            title_ = line;
            found_ = true;
            return false;
        }
        seen_ += line.size();
        return seen_ < kLookahead;
    }
    bool finalPart(std::string_view part, bool) {
        seen_ += part.size() + 2;
        return seen_ < kLookahead;
    }
    bool found() const { return found_; }
    std::string_view title() const { return title_; }

private:
    static constexpr size_t kLookahead = 64 * 1024;
    size_t seen_ = 0;
    std::string_view title_;
    bool found_ = false;
};

// Where empty lines set paragraphs apart, whether the line whose break next follows ends its
// paragraph: before an empty line or at the end; one to a line, every line does.
bool endsBlock(ParagraphLayout layout, int next) {
    return layout == ParagraphLayout::Lines || next == '\r' || next == kNoRest;
}

// A scene break, "* * *", is a centred paragraph of its own.
template <class W>
void putSceneBreak(W& w, std::string_view line) {
    w.put(kSceneBreakOpen);
    w.put(line);
    w.put("</p>");
    w.put(LineBreak);
}

// The page title of a text whose paragraphs are set apart by empty lines (or one to a line):
// its first heading; when it has none, its first line if that is short. Walks the whole text
// unless a heading is found.
class BlockTitleFinder {
public:
    // atStart: the walk begins with the text's first line; otherwise after a line that is
    // not blank, in the middle of the text.
    explicit BlockTitleFinder(ParagraphLayout layout, bool atStart = true)
        : layout_(layout), first_(atStart) {}

    bool line(std::string_view line, int next, int blanks) {
        const bool startsBlock = first_ || blanks > 0 || layout_ == ParagraphLayout::Lines;
        const BlockKind kind = startsBlock && endsBlock(layout_, next) ? KindOfOneLineBlock(line)
                                                                       : BlockKind::Paragraph;
        if (kind == BlockKind::Heading) {
            title_ = TrimBlanks(line);
            heading_ = true;
            return false;
        }
        if (first_ && kind != BlockKind::SceneBreak && IsShortLine(line)) title_ = TrimBlanks(line);
        first_ = false;
        return true;
    }
    bool finalPart(std::string_view, bool) { return true; }
    std::string_view title() const { return title_; }
    // Whether the title is a heading, which no later one replaces.
    bool foundHeading() const { return heading_; }

private:
    const ParagraphLayout layout_;
    bool first_;
    bool heading_ = false;
    std::string_view title_;
};

// What a line is where paragraphs are set apart by empty lines: only a paragraph of one line,
// one that starts a block (startsBlock) and ends it, can be a heading or a scene break.
BlockKind kindOfLine(ParagraphLayout layout, std::string_view line, bool startsBlock, int next) {
    if (layout == ParagraphLayout::Indent || !startsBlock) return BlockKind::Paragraph;
    return endsBlock(layout, next) ? KindOfOneLineBlock(line) : BlockKind::Paragraph;
}

template <class Out>
class ParagraphConverter {
public:
    // text: what the lines come from.
    ParagraphConverter(const ConversionSettings& s, ParagraphLayout layout, std::string_view text,
                       Out& out, size_t progressBase, size_t inputLength,
                       const std::function<void(int)>& progress)
        : s_(s),
          layout_(layout),
          text_(text),
          styler_(TextStyler::ForParagraphs(s)),
          out_(out),
          progressBase_(progressBase),
          onePercent_(inputLength / 100),
          progress_(progress) {}

    bool line(std::string_view line, int next, int blanks) {
        convertLine(line, next, blanks);
        showProgress();
        return true;
    }
    bool finalPart(std::string_view part, bool blanksUsedItUp) {
        finalStep(part, blanksUsedItUp);
        showProgress();
        return true;
    }

    std::string_view title() const { return title_; }

private:
    // The last part of a piece, which holds no line break (or is what blank lines left).
    void finalStep(std::string_view rest, bool blanksUsedItUp) {
        // Without the removal of extra line breaks the last blank line is kept.
        if (!s_.check4 && blanksUsedItUp) rest = LineBreak;
        out_.makeRoom(styler_.mostFor(rest.size()) + kMarkupPerLine);
        if (pendingClose_) closeParagraph(out_);
        if (pendingOpen_) openParagraph(out_);
        putText(out_, rest);
        closeParagraph(out_);
    }

    // One line; next is the first byte after its line break in the piece.
    void convertLine(std::string_view line, int next, int blanks) {
        // A block's one line may be a heading where empty lines set paragraphs apart; by the
        // old rules, a run of headings found by blank lines shares one closing of the
        // paragraph before them.
        const BlockKind kind = kindOfLine(layout_, line, pendingOpen_, next);
        if (layout_ != ParagraphLayout::Indent) {
            headingRun_ = false;
        } else if (headingByBlankLines(next, blanks)) {
            if (headingRun_)
                pendingClose_ = false;
            else
                headingRun_ = pendingClose_ = true;
        } else {
            headingRun_ = false;
        }
        if (headingRun_ && !titleTaken_) {
            title_ = line;  // with its spaces, as the line stood
            titleTaken_ = true;
        }
        size_t lead = 0;
        while (lead < line.size() && line[lead] == ' ') ++lead;
        const bool onlySpaces = lead == line.size();
        if (s_.check5 && !onlySpaces) {
            line.remove_prefix(lead);
            line = line.substr(0, line.find_last_not_of(' ') + 1);
        }
        // Written straight into room made for the whole line, when the output has it.
        if (char* room = out_.reserve(styler_.mostFor(line.size()) + kMarkupPerLine)) {
            Cursor c{room};
            emitLine(c, line, lead, onlySpaces, next, kind);
            out_.commit(c.p);
        } else {
            emitLine(out_, line, lead, onlySpaces, next, kind);
        }
    }

    template <class W>
    void emitLine(W& w, std::string_view line, size_t lead, bool onlySpaces, int next,
                  BlockKind kind) {
        if (pendingClose_) closeParagraph(w);
        // With paragraphs separated by blank lines, a paragraph ends at an empty line (or the
        // end of the text); one to a line, at every line.
        const bool blankLines = layout_ != ParagraphLayout::Indent;
        const bool endsParagraph = endsBlock(layout_, next);
        if (kind == BlockKind::SceneBreak) {
            putSceneBreak(w, line);
            pendingOpen_ = true;
            pendingClose_ = false;
            return;
        }
        const bool indentedHeading = lead >= 10 && !blankLines;
        if (indentedHeading || headingRun_ || kind == BlockKind::Heading) {
            w.put("<h2>");
            styler_.newParagraph();
            putText(w, line);
            w.put("</h2>");
            w.put(LineBreak);
            pendingOpen_ = true;
            pendingClose_ = false;
            return;
        }

        if ((lead >= 2 && !blankLines) || pendingOpen_) openParagraph(w);
        const size_t last = onlySpaces ? kNone : line.find_last_not_of(' ');
        const char lastChar = last == kNone ? '\0' : line[last];
        if (blankLines) {
            pendingClose_ = pendingOpen_ = endsParagraph;
        } else if (last != kNone && endsSentence(lastChar)) {
            // A sentence end followed by a lower-case Russian letter goes on.
            const bool continues = isRussianLowerCase(next);
            pendingClose_ = pendingOpen_ = !continues;
        } else {
            pendingClose_ = pendingOpen_ = false;
        }
        // A hyphen at the end joins a divided word with the next line; not at the end of a
        // paragraph separated by a blank line, and not a dash that typography makes.
        const bool joins = last != kNone && lastChar == '-' && !(blankLines && endsParagraph) &&
                           !(s_.typography && endsWithDash(line.substr(0, last + 1)));
        if (joins) {
            putText(w, line.substr(0, line.size() - 1));
        } else {
            putText(w, line);
            w.put(' ');
        }
    }

    template <class W>
    void putText(W& w, std::string_view text) {
        if (!styler_.active()) {
            w.put(text);
            return;
        }
        // The styler may read on past the line within the text the lines come from.
        const bool inText =
            text.data() >= text_.data() && text.data() <= text_.data() + text_.size();
        styler_.put(w, text,
                    inText ? static_cast<size_t>(text_.data() + text_.size() - text.data()) : 0);
    }

    template <class W>
    void openParagraph(W& w) {
        w.put("<p>");
        styler_.newParagraph();
    }

    template <class W>
    static void closeParagraph(W& w) {
        w.put("</p>");
        w.put(LineBreak);
    }

    void showProgress() {
        if (!progress_ || onePercent_ == 0) return;
        const size_t percent = (out_.size() - progressBase_) / onePercent_;
        if (percent >= 100 || static_cast<int>(percent) == lastPercent_) return;
        lastPercent_ = static_cast<int>(percent);
        progress_(lastPercent_);
    }

    const ConversionSettings& s_;
    const ParagraphLayout layout_;
    const std::string_view text_;
    TextStyler styler_;
    Out& out_;
    const size_t progressBase_;
    const size_t onePercent_;
    const std::function<void(int)>& progress_;
    int lastPercent_ = -1;

    std::string_view title_;
    bool titleTaken_ = false;
    bool pendingOpen_ = true;
    bool pendingClose_ = false;
    bool headingRun_ = true;
};

std::string paragraphPage(std::string_view text, const ConversionSettings& s,
                          ParagraphLayout layout, const PageTemplate& t,
                          const std::function<void(int)>& progress) {
    std::string page;
    // Line breaks become blanks and tags are added; half again the input covers the usual
    // text, and a longer page only grows the buffer.
    page.reserve(text.size() + text.size() / 2 + 4096);
    AdviseHugePages(page);
    const TextStyler styler = TextStyler::ForParagraphs(s);
    const auto title = [&styler](std::string_view line) {
        return styler.active() ? styler.styled(line) : std::string(line);
    };
    const bool blankLines = layout != ParagraphLayout::Indent;
    TitleFinder early;
    BlockTitleFinder blockTitle(layout);
    if (blankLines)
        walkText(text, blockTitle, true);
    else
        walkText(text, early, false);
    page.append(t.PageHeadStart);
    page.append(title(blankLines ? blockTitle.title() : early.title()));
    page.append(t.PageHeadRest);
    const size_t progressBase = page.size();
    page.append(ParagraphRule(s, "p"));
    page.append(HeadingRule(s));
    page.append(BackgroundRule(s));
    page.append(BodyTagLine(t, s));

    Output out(page);
    ParagraphConverter<Output> converter(s, layout, text, out, progressBase, text.size(), progress);
    walkText(text, converter, blankLines);
    out.finish();
    // The modern page closes only a paragraph left open.
    if (s.pageKind == PageKind::Classic || BodyEndsInParagraph(page)) page.append("</p>");
    page.append(t.PageEnd);
    // A title found further on than the first look went goes in after the fixed head start.
    if (!blankLines && !early.found())
        page.insert(t.PageHeadStart.size(), title(converter.title()));
    return page;
}

std::string preformattedPage(std::string_view text, const ConversionSettings& s,
                             const PageTemplate& t) {
    const size_t eol = findCrLf(text);
    const TextStyler styler = TextStyler::ForPreformatted(s);
    if (styler.active())
        return PreformattedPage(t, s, styler.styled(text.substr(0, eol)), styler.styled(text));
    return PreformattedPage(t, s, text.substr(0, eol), text);
}

// ---------------------------------------------------------------------------------------
// Streaming: the page of a text as a file holds it, written out as it is made.

// Where 64 bytes hold a CR and an LF: bit k for byte k.
struct BreakMasks {
    std::uint64_t cr = 0, lf = 0;
};

BreakMasks breakMasksOf(const unsigned char* p) {
    BreakMasks m;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const auto mask = [](__m128i eq) { return std::uint64_t(unsigned(_mm_movemask_epi8(eq))); };
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
        m.cr |= mask(_mm_cmpeq_epi8(v, cr)) << (16 * k);
        m.lf |= mask(_mm_cmpeq_epi8(v, lf)) << (16 * k);
    }
#else
    for (int k = 0; k < 64; ++k) {
        if (p[k] == '\r') m.cr |= std::uint64_t{1} << k;
        if (p[k] == '\n') m.lf |= std::uint64_t{1} << k;
    }
#endif
    return m;
}

// The bits set, counted without a call (the baseline processor has no instruction for it).
size_t bitCount(std::uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
    return static_cast<size_t>((x * 0x0101010101010101u) >> 56);
}

// The line breaks in the 64 bytes of u (n bytes in all) from p on: bit k for byte p + k.
// A line ends at an LF, or at a CR that no LF follows; pairs are the LFs of CR LF. Bytes past
// the end read as zero bytes, which are no break.
struct BlockBreaks {
    std::uint64_t ends = 0, pairs = 0;
};

inline BlockBreaks blockBreaksAt(const unsigned char* u, size_t n, size_t p) {
    const unsigned char* q = u + p;
    unsigned char last[64];
    if (p + 64 > n) {
        std::memset(last, 0, sizeof last);
        std::memcpy(last, q, n - p);
        q = last;
    }
    const BreakMasks m = breakMasksOf(q);
    const std::uint64_t lfAfter = (m.lf >> 1) | std::uint64_t{p + 64 < n && u[p + 64] == '\n'}
                                                    << 63;
    const std::uint64_t crBefore = (m.cr << 1) | std::uint64_t{p > 0 && u[p - 1] == '\r'};
    return {m.lf | (m.cr & ~lfAfter), m.lf & crBefore};
}

// The line breaks of raw as JoinLinesCrLf finds them: CR LF, a lone CR and a lone LF each end
// a line. They are found 64 bytes at a time as bit masks and listed a few hundred at a time,
// so that taking the next one seldom branches on how the lines fall.
class LineBreaks {
public:
    // The breaks from from on, which is where a line starts.
    explicit LineBreaks(std::string_view raw, size_t from = 0)
        : u_(reinterpret_cast<const unsigned char*>(raw.data())), n_(raw.size()), next_(from) {}

    // The next break: the line's text ends at end and the next line starts at after; lone for
    // a single byte that joining makes CR LF. A last line without a break ends with (n, n,
    // false), where joining adds its CR LF. False when there is none left.
    [[gnu::always_inline]] bool next(size_t& end, size_t& after, bool& lone) {
        if (taken_ == listed_ && !list()) return lastLine(end, after, lone);
        const size_t at = ends_[taken_++];
        // A line ends at an LF, or at a CR that no LF follows.
        const bool pair = u_[at] == '\n' && at > 0 && u_[at - 1] == '\r';
        lone = !pair;
        end = pair ? at - 1 : at;
        after = at + 1;
        return true;
    }

private:
    static constexpr size_t kListed = 512;

    // Lists the places where lines end in the next blocks; false when the text has no more.
    bool list() {
        taken_ = listed_ = 0;
        while (next_ < n_ && listed_ + 64 <= kListed) {
            const size_t block = next_;
            next_ += 64;
            std::uint64_t ends = blockBreaksAt(u_, n_, block).ends;
            // Four places are written whether or not there are as many; most blocks have
            // fewer, and the places past the count are written over next.
            const size_t count = bitCount(ends);
            size_t* out = ends_ + listed_;
            for (size_t i = 0; i < 4; ++i) {
                out[i] = block + lowestBit(ends);
                ends &= ends - 1;
            }
            for (size_t i = 4; i < count; ++i) {
                out[i] = block + lowestBit(ends);
                ends &= ends - 1;
            }
            listed_ += count;
        }
        return listed_ > 0;
    }
    // The place of the lowest bit set, 63 for none: no test for zero, which would branch.
    static size_t lowestBit(std::uint64_t bits) {
        return static_cast<size_t>(std::countr_zero(bits | std::uint64_t{1} << 63));
    }
    bool lastLine(size_t& end, size_t& after, bool& lone) {
        if (done_ || n_ == 0 || u_[n_ - 1] == '\r' || u_[n_ - 1] == '\n') return false;
        done_ = true;
        end = after = n_;
        lone = false;
        return true;
    }

    const unsigned char* const u_;
    const size_t n_;
    size_t next_;  // where the next block starts
    size_t ends_[kListed + 4];
    size_t listed_ = 0, taken_ = 0;
    bool done_ = false;
};

// The length of raw once its lines are joined, from what a walk over all of it found: its
// lone CRs and LFs, each a byte more, and whether its last line had no break, which joining
// adds.
size_t joinedLength(std::string_view raw, size_t lones, bool breakAdded) {
    return raw.size() + lones + (breakAdded ? 2 : 0);
}

// JoinLinesCrLf(raw).size(), without the joined text.
size_t joinedLengthOf(std::string_view raw) {
    size_t length = raw.size();
    LineBreaks breaks(raw);
    size_t end, after;
    bool lone;
    while (breaks.next(end, after, lone)) length += lone ? 1 : end == after ? 2 : 0;
    return length;
}

// Whether the text from at on is cut into pieces: when it is longer than kPieceThreshold once
// joined. Only the last few thousand bytes need counting to know that.
bool cutIntoPieces(std::string_view raw, size_t at) {
    return raw.size() - at > kPieceThreshold || joinedLengthOf(raw.substr(at)) > kPieceThreshold;
}

// Walks raw as walkText walks JoinLinesCrLf(raw), calling visit with the same lines, bytes
// after them and blank lines, without the joined text: a lone CR or LF counts as the CR LF it
// becomes, so the pieces are cut where they are cut in the joined text. Returns the joined
// text's length, or nothing when visit ended the walk. With blankLines, as walkText walks
// with it: a line of blanks is a blank line, and the text is one piece. Given first and to,
// only the lines from first (where a piece starts; with blankLines, a line after one that is
// not blank) up to to are walked, and the length returned is no use.
template <class Visitor>
std::optional<size_t> walkRawText(std::string_view raw, Visitor& visit, bool blankLines,
                                  size_t first = 0, size_t to = kNone) {
    const char* const s = raw.data();
    const size_t n = raw.size();
    size_t lineStart = first;
    size_t lones = 0;
    // The piece ends at its first break kPieceLength or more into it, joined: in raw, at the
    // first break from cutAt on, which each lone break before it brings a byte nearer. The
    // last piece, when short, runs to the end.
    size_t cutAt = 0;
    bool breakAdded = false;
    int blanks = 0;
    const auto startPiece = [&](size_t at) {
        blanks = 0;
        if (blankLines) {
            cutAt = kNone;
            return;
        }
        cutAt = cutIntoPieces(raw, at) ? at + kPieceLength : kNone;
    };
    startPiece(first);
    LineBreaks breaks(raw, first);
    size_t end, next;
    bool lone;
    while (lineStart < to && breaks.next(end, next, lone)) {
        const bool pieceEnds = next == n || end >= cutAt;
        if (lone) {
            ++lones;
            cutAt -= cutAt != kNone;
        }
        breakAdded = end == next;
        const std::string_view text(s + lineStart, end - lineStart);
        if (end == lineStart || (blankLines && leadingSpaces(text) == text.size())) {
            // In a piece that ends with blank lines they are its last part.
            ++blanks;
            if (pieceEnds && !visit.finalPart(std::string_view(), true)) return std::nullopt;
        } else {
            int after = kNoRest;
            if (!pieceEnds) {
                const auto c = static_cast<unsigned char>(s[next]);
                after = c == '\r' || c == '\n' ? '\r' : c;  // an empty line starts with CR joined
                if (blankLines && c == ' ') {
                    // A line of blanks is an empty line; the last line gets its break joined.
                    const size_t lead = leadingSpaces(raw.substr(next));
                    if (next + lead == n || s[next + lead] == '\r' || s[next + lead] == '\n')
                        after = '\r';
                }
            }
            if (!visit.line(std::string_view(s + lineStart, end - lineStart), after, blanks))
                return std::nullopt;
            blanks = 0;
        }
        lineStart = next;
        if (pieceEnds && next < n) startPiece(next);
    }
    return joinedLength(raw, lones, breakAdded);
}

// A buffer in front of a sink: the sink gets what is put a buffer at a time. When passLarge,
// a piece larger than the buffer goes to the sink as it stands.
class StreamOutput {
public:
    StreamOutput(PageSink& sink, size_t capacity, bool passLarge)
        : sink_(&sink),
          capacity_(std::max<size_t>(capacity, 1)),
          passLarge_(passLarge),
          owned_(new char[capacity_]),
          buffer_(owned_.get()) {}
    // The same in front of the caller's buffer, which outlives it.
    StreamOutput(PageSink& sink, std::span<char> buffer, bool passLarge)
        : sink_(&sink), capacity_(buffer.size()), passLarge_(passLarge), buffer_(buffer.data()) {}
    StreamOutput(const StreamOutput&) = delete;
    StreamOutput& operator=(const StreamOutput&) = delete;

    // What is put from now on goes to sink, after what was put before.
    void to(PageSink& sink) {
        flush();
        sink_ = &sink;
    }
    void makeRoom(size_t n) {
        if (n > capacity_ - used_ && n <= capacity_) flush();
    }
    void put(std::string_view v) {
        if (v.size() <= capacity_ - used_) {
            if (!v.empty()) std::memcpy(buffer_ + used_, v.data(), v.size());
            used_ += v.size();
        } else {
            putLong(v);
        }
    }
    void put(char c) {
        if (used_ == capacity_) flush();
        buffer_[used_++] = c;
    }
    // Room for n more bytes to be written straight in, up to commit(the end of what was);
    // nullptr when n bytes would not fit in the buffer.
    char* reserve(size_t n) {
        if (n > capacity_ - used_) {
            if (n > capacity_) return nullptr;
            flush();
        }
        return buffer_ + used_;
    }
    void commit(char* end) { used_ = static_cast<size_t>(end - buffer_); }
    // Puts v, sending it to the sink as it stands, after what was put before; withoutMeta
    // when no META tag starts in it (see PageSink).
    void putUncopied(std::string_view v, bool withoutMeta) {
        flush();
        if (v.empty()) return;
        remember(v);
        if (withoutMeta)
            sink_->writeWithoutMeta(v);
        else
            sink_->write(v);
        sent_ += v.size();
    }
    // The same for v given in the sink's charset too (PageSink::writeEncoded).
    void putEncoded(std::string_view v, std::string_view encoded, bool withoutMeta) {
        flush();
        if (v.empty()) return;
        remember(v);
        sink_->writeEncoded(v, encoded, withoutMeta);
        sent_ += v.size();
    }
    // The sink that the bytes go to.
    const PageSink& sink() const { return *sink_; }
    size_t size() const { return sent_ + used_; }
    void flush() {
        if (used_ == 0) return;
        remember(std::string_view(buffer_, used_));
        sink_->write(std::string_view(buffer_, used_));
        sent_ += used_;
        used_ = 0;
    }
    // Whether what was put leaves a paragraph open (BodyEndsInParagraph).
    bool endsInParagraph() {
        flush();
        return BodyEndsInParagraph(tail_);
    }

private:
    // Keeps the last bytes sent, which say how the page's body ends.
    void remember(std::string_view v) {
        constexpr size_t kTail = 16;
        if (v.size() >= kTail) {
            tail_.assign(v.substr(v.size() - kTail));
            return;
        }
        tail_.append(v);
        if (tail_.size() > kTail) tail_.erase(0, tail_.size() - kTail);
    }

    void putLong(std::string_view v) {
        if (passLarge_ && v.size() >= capacity_) {
            flush();
            remember(v);
            sink_->write(v);
            sent_ += v.size();
            return;
        }
        while (!v.empty()) {
            if (used_ == capacity_) flush();
            const size_t n = std::min(v.size(), capacity_ - used_);
            std::memcpy(buffer_ + used_, v.data(), n);
            used_ += n;
            v.remove_prefix(n);
        }
    }

    PageSink* sink_;
    const size_t capacity_;
    const bool passLarge_;
    std::unique_ptr<char[]> owned_;
    char* buffer_;
    size_t used_ = 0;
    size_t sent_ = 0;
    std::string tail_;
};

// What the lines of a page body leave for the line after them: whether a paragraph is to be
// closed and opened before it, and whether they end with a run of headings. After a line that
// is not blank these depend on that line alone; blank lines leave them as they are.
struct ParagraphState {
    bool pendingOpen = true, pendingClose = false, headingRun = true;
    friend bool operator==(const ParagraphState&, const ParagraphState&) = default;
};

// All that the lines before a line leave for it: the paragraph's state and, with typography,
// how deep its quotes are nested.
struct LineState {
    ParagraphState paragraph;
    int depth = 0;
    friend bool operator==(const LineState&, const LineState&) = default;
};

// Where a walk over the lines of a range stood after a line that is not blank: where the next
// line starts, how much had been put, and the state then.
struct Checkpoint {
    size_t at = 0, made = 0;
    LineState state;
};

// A walk keeps a checkpoint at each of its first so many lines, and one every so many lines
// after them: a chunk whose first lines the walk before leaves otherwise (quotes open over a
// long paragraph) is then made again only up to the next checkpoint where the walks agree,
// not to its end.
constexpr size_t kCheckpoints = 64;

// What the body's walk did over a range of the text.
struct BodyRange {
    LineState state;          // what the range leaves
    size_t lones = 0;         // lone CRs and LFs in it, each a byte more once joined
    bool breakAdded = false;  // its last line had no break: joining adds CR LF
    size_t met = kNone;       // the checkpoint where it stopped, when it did
};

// The body of a page in paragraph mode: what walkRawText with a ParagraphConverter writes for
// raw, made in one loop whose state stays in local variables. An ordinary line is written
// straight into the buffer's room with few branches, since which lines end a sentence cannot
// be guessed; its text is copied kCopyBlock bytes at a time where raw goes on far enough.
// kToday: with the options for texts of today, whose styler writes each line's text.
// Walks the lines from first, where a piece starts, to to, where the next one starts or raw
// ends, beginning with state. With record, it notes a checkpoint where it begins and after
// each of the first lines that are not blank, kCheckpoints in all, and after every
// kCheckpoints-th of them from then on. Given checkpoints another
// walk over the same lines noted (meet), it stops at the first where it stands as that walk
// did: from there on it would put what that walk put.
template <bool kToday>
BodyRange streamParagraphs(std::string_view raw, size_t first, size_t to, LineState state,
                           const ConversionSettings& settings, ParagraphLayout layout,
                           StreamOutput& out, std::vector<Checkpoint>* record = nullptr,
                           std::span<const Checkpoint> meet = {}) {
    const char* const text = raw.data();
    const size_t n = raw.size();
    const bool trim = settings.check5;
    const bool blankLines = kToday && layout != ParagraphLayout::Indent;
    const bool typography = kToday && settings.typography;
    TextStyler styler = TextStyler::ForParagraphs(settings);
    styler.setDepth(state.depth);
    const bool styled = kToday && styler.active();
    // What blank lines that end a piece leave: the last of them, unless they are removed.
    const std::string_view blankEnd = settings.check4 ? std::string_view() : LineBreak;
    bool pendingOpen = state.paragraph.pendingOpen, pendingClose = state.paragraph.pendingClose,
         headingRun = state.paragraph.headingRun;
    int blanks = 0;
    size_t lineStart = first, lones = 0, cutAt = 0;
    bool breakAdded = false;
    BodyRange range;
    const auto stateNow = [&] {
        return LineState{{pendingOpen, pendingClose, headingRun}, styler.depth()};
    };
    // Notes where the walk stands; true when it stands as the other walk did.
    size_t nextToMeet = 0, stood = 0;
    const auto stand = [&](size_t at) {
        if (record && (record->size() < kCheckpoints || stood % kCheckpoints == 0))
            record->push_back({at, out.size(), stateNow()});
        ++stood;
        while (nextToMeet < meet.size() && meet[nextToMeet].at < at) ++nextToMeet;
        if (nextToMeet < meet.size() && meet[nextToMeet].at == at &&
            meet[nextToMeet].state == stateNow()) {
            range.met = nextToMeet;
            return true;
        }
        return false;
    };
    const auto startPiece = [&](size_t at) {
        blanks = 0;
        if (blankLines) {
            cutAt = kNone;
            return;
        }
        cutAt = cutIntoPieces(raw, at) ? at + kPieceLength : kNone;
    };
    const auto close = [](auto& w) {
        w.put("</p>");
        w.put(LineBreak);
    };
    const auto putText = [&](auto& w, std::string_view line) {
        if (styled)
            styler.put(w, line, static_cast<size_t>(text + n - line.data()));
        else
            w.put(line);
    };
    // A heading, or any line too long for the buffer's room: written piece by piece, as
    // ParagraphConverter writes it.
    const auto putLine = [&](auto& w, std::string_view line, size_t lead, bool onlySpaces, int next,
                             BlockKind kind) {
        if (pendingClose) close(w);
        const bool endsParagraph = endsBlock(layout, next);
        if (kind == BlockKind::SceneBreak) {
            putSceneBreak(w, line);
            pendingOpen = true;
            pendingClose = false;
            return;
        }
        if ((lead >= 10 && !blankLines) || headingRun || kind == BlockKind::Heading) {
            w.put("<h2>");
            styler.newParagraph();
            putText(w, line);
            w.put("</h2>");
            w.put(LineBreak);
            pendingOpen = true;
            pendingClose = false;
            return;
        }
        if ((lead >= 2 && !blankLines) || pendingOpen) {
            w.put("<p>");
            styler.newParagraph();
        }
        const size_t last = onlySpaces ? kNone : line.find_last_not_of(' ');
        const char lastChar = last == kNone ? '\0' : line[last];
        pendingClose = pendingOpen =
            blankLines ? endsParagraph : endsSentence(lastChar) && !isRussianLowerCase(next);
        const bool joins = lastChar == '-' && !(blankLines && endsParagraph) &&
                           !(typography && endsWithDash(line.substr(0, last + 1)));
        if (joins) {
            putText(w, line.substr(0, line.size() - 1));
        } else {
            putText(w, line);
            w.put(' ');
        }
    };
    startPiece(first);
    LineBreaks breaks(raw, first);
    size_t end, next;
    bool lone;
    bool stopped = stand(first);
    while (!stopped && breaks.next(end, next, lone)) {
        const bool pieceEnds = next == n || end >= cutAt;
        if (lone) {
            ++lones;
            cutAt -= cutAt != kNone;
        }
        breakAdded = end == next;
        if (end == lineStart ||
            (blankLines && leadingSpaces(std::string_view(text + lineStart, end - lineStart)) ==
                               end - lineStart)) {
            ++blanks;
            if (pieceEnds) {
                if (pendingClose) close(out);
                if (pendingOpen) out.put("<p>");
                out.put(blankEnd);
                close(out);
            }
        } else {
            int after = kNoRest;
            if (!pieceEnds) {
                const auto c = static_cast<unsigned char>(text[next]);
                after = c == '\r' || c == '\n' ? '\r' : c;
                if (blankLines && c == ' ') {
                    // A line of blanks is an empty line; the last line gets its break joined.
                    const size_t lead = leadingSpaces(raw.substr(next));
                    if (next + lead == n || text[next + lead] == '\r' || text[next + lead] == '\n')
                        after = '\r';
                }
            }
            std::string_view line(text + lineStart, end - lineStart);
            // A block's one line may be a heading where empty lines set paragraphs apart; by
            // the old rules, a run of headings found by blank lines shares one closing of the
            // paragraph before them.
            const BlockKind kind =
                kToday ? kindOfLine(layout, line, pendingOpen, after) : BlockKind::Paragraph;
            if (blankLines) {
                headingRun = false;
            } else if (headingByBlankLines(after, blanks)) {
                if (headingRun)
                    pendingClose = false;
                else
                    headingRun = pendingClose = true;
            } else {
                headingRun = false;
            }
            size_t lead = 0;
            while (lead < line.size() && line[lead] == ' ') ++lead;
            const bool onlySpaces = lead == line.size();
            if (trim && !onlySpaces) {
                line.remove_prefix(lead);
                line = line.substr(0, line.find_last_not_of(' ') + 1);
            }
            char* p = out.reserve(styler.mostFor(line.size()) + kMarkupPerLine + kCopyBlock);
            if (!p || lead >= 10 || headingRun || kind != BlockKind::Paragraph) {
                if (p) {
                    Cursor c{p};
                    putLine(c, line, lead, onlySpaces, after, kind);
                    out.commit(c.p);
                } else {
                    putLine(out, line, lead, onlySpaces, after, kind);
                }
            } else {
                // The tags are written whether or not they are wanted; those not wanted are
                // written over by what follows.
                std::memcpy(p, "</p>\r\n", 6);
                p += 6 * static_cast<size_t>(pendingClose);
                std::memcpy(p, "<p>", 3);
                const bool opens = ((lead >= 2) & !blankLines) | pendingOpen;
                p += 3 * static_cast<size_t>(opens);
                if (kToday && opens) styler.newParagraph();
                // Most lines end with no blank: their last character is the one that counts.
                size_t last = onlySpaces ? kNone : line.size() - 1;
                if (last != kNone && line[last] == ' ') last = line.find_last_not_of(' ');
                const char lastChar = last == kNone ? '\0' : line[last];
                // A sentence end followed by a lower-case Russian letter goes on; a divided
                // word is joined with the next line, without its last character.
                bool joins = lastChar == '-';
                if (typography && joins) joins = !endsWithDash(line.substr(0, last + 1));
                if (blankLines) {
                    const bool endsParagraph = endsBlock(layout, after);
                    pendingClose = pendingOpen = endsParagraph;
                    joins &= !endsParagraph;
                } else {
                    const bool endsHere = endsSentence(lastChar),
                               goesOn = isRussianLowerCase(after);
                    pendingClose = pendingOpen = endsHere & !goesOn;
                }
                const char* from = line.data();
                if (styled) {
                    // The styler writes the line as it changes it.
                    Cursor c{p};
                    putText(c, joins ? line.substr(0, line.size() - 1) : line);
                    if (!joins) c.put(' ');
                    out.commit(c.p);
                } else {
                    if (static_cast<size_t>(text + n - from) >= line.size() + kCopyBlock) {
                        for (size_t i = 0; i < line.size(); i += kCopyBlock)
                            std::memcpy(p + i, from + i, kCopyBlock);
                    } else if (!line.empty()) {
                        std::memcpy(p, from, line.size());
                    }
                    p += line.size();
                    *p = ' ';
                    out.commit(joins ? p - 1 : p + 1);
                }
            }
            blanks = 0;
            if (next < to) stopped = stand(next);
        }
        lineStart = next;
        if (lineStart >= to) break;
        if (pieceEnds && next < n) startPiece(next);
    }
    range.state = stateNow();
    range.lones = lones;
    range.breakAdded = breakAdded;
    return range;
}

// The body of a page in paragraph mode, walked in one go. Returns the joined text's length.
template <bool kToday>
size_t streamBody(std::string_view raw, const ConversionSettings& s, ParagraphLayout layout,
                  StreamOutput& out) {
    const BodyRange r = streamParagraphs<kToday>(raw, 0, raw.size(), LineState{}, s, layout, out);
    return joinedLength(raw, r.lones, r.breakAdded);
}

// The lone CRs and LFs in each 64-byte block of raw (a CR that no LF follows, an LF that no
// CR comes before), counted by threads, each over its share of the blocks.
std::vector<std::uint8_t> loneCounts(std::string_view raw, unsigned threads) {
    const auto* u = reinterpret_cast<const unsigned char*>(raw.data());
    const size_t n = raw.size();
    const size_t blocks = n / 64;  // the bytes after the last whole block are left out
    std::vector<std::uint8_t> counts(blocks);
    const auto count = [&](size_t from, size_t to) {
        for (size_t b = from; b < to; ++b) {
            const BlockBreaks breaks = blockBreaksAt(u, n, 64 * b);
            counts[b] = static_cast<std::uint8_t>(bitCount(breaks.ends & ~breaks.pairs));
        }
    };
    const size_t share = blocks / std::max(threads, 1u) + 1;
    std::atomic<size_t> next{0};
    const auto countShares = [&] {
        for (size_t from; (from = next.fetch_add(share)) < blocks;)
            count(from, std::min(blocks, from + share));
    };
    {
        const Threads pool = StartThreads(std::max(threads, 1u) - 1, countShares);
        countShares();
    }
    return counts;
}

// Where the body is cut to be made by several threads: the starts of pieces (as
// streamParagraphs cuts them without blank lines), the first 0 and each at least chunk bytes
// after the one before, then raw's size. Whole blocks that cannot hold the end of a piece are
// passed over by their counts of lone breaks; only the blocks where a piece may end are read.
std::vector<size_t> bodyChunks(std::string_view raw, size_t chunk, unsigned threads) {
    const auto* u = reinterpret_cast<const unsigned char*>(raw.data());
    const size_t n = raw.size();
    const std::vector<std::uint8_t> lones = loneCounts(raw, threads);
    // The start of the piece after the one that starts at s.
    const auto pieceAfter = [&](size_t s) {
        if (!cutIntoPieces(raw, s)) return n;
        const size_t cutAt = s + kPieceLength;
        size_t seen = 0;  // lone breaks from s on, passed so far
        for (size_t p = s / 64 * 64; p < n; p += 64) {
            const size_t block = p / 64;
            if (block < lones.size() && p > s && p + 64 < n &&
                p + 63 + seen + lones[block] < cutAt) {
                seen += lones[block];
                continue;
            }
            const auto [blockEnds, pairs] = blockBreaksAt(u, n, p);
            std::uint64_t ends = blockEnds;
            if (s > p) ends &= ~std::uint64_t{0} << (s - p);
            for (; ends != 0; ends &= ends - 1) {
                const size_t bit = static_cast<size_t>(std::countr_zero(ends));
                const size_t pair = (pairs >> bit) & 1;
                const size_t at = p + bit;
                if (at + 1 == n || at - pair + seen >= cutAt) return at + 1;
                seen += 1 - pair;
            }
        }
        return n;
    };
    std::vector<size_t> starts{0};
    for (size_t s = 0; s < n;) {
        s = pieceAfter(s);
        if (s < n && s - starts.back() >= chunk) starts.push_back(s);
    }
    starts.push_back(n);
    return starts;
}

// Puts JoinLinesCrLf(raw) to out: the runs of raw between its lone breaks, each lone CR or LF
// as CR LF, and CR LF after a last line without a break. Returns the joined length. Given
// first and to, where lines start, only the lines between them.
template <class Out>
size_t putJoined(std::string_view raw, Out& out, size_t first = 0, size_t to = kNone) {
    to = std::min(to, raw.size());
    size_t runStart = first;
    size_t length = to - first;
    LineBreaks breaks(raw, first);
    size_t end, after;
    bool lone;
    while (breaks.next(end, after, lone)) {
        // Past to, but for the break that joining adds after a last line that has none.
        if (end >= to && !(end == after && to == raw.size())) break;
        if (!lone && end != after) continue;
        out.put(raw.substr(runStart, end - runStart));
        out.put(LineBreak);
        runStart = after;
        length += lone ? 1 : 2;
    }
    out.put(raw.substr(runStart, to - std::min(runStart, to)));
    return length;
}

// Text put through a styler to a stream.
struct StyledOutput {
    TextStyler styler;
    StreamOutput& out;
    void put(std::string_view v) { styler.put(out, v); }
};

// The first heading found by blank lines: the title of a page in paragraph mode.
class FirstHeading {
public:
    bool line(std::string_view line, int next, int blanks) {
        if (!headingByBlankLines(next, blanks)) return true;
        title = line;
        return false;
    }
    bool finalPart(std::string_view, bool) { return true; }

    std::string_view title;
};

// ---------------------------------------------------------------------------------------
// Chunks: a long text's body made by threads, a chunk at a time, and put out in order.

// The last place at or before at where a character of utf8 begins.
size_t lastCharacterStart(std::string_view utf8, size_t at) {
    while (at > 0 && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) --at;
    return at;
}

// The first line break (CR or LF) of bytes at or after from; bytes.size() when there is none.
size_t nextBreak(std::string_view bytes, size_t from) {
    const auto* u = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t at = from;
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    for (; at + 16 <= n; at += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + at));
        const int hits =
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        if (hits != 0) return at + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
    }
#endif
    while (at < n && u[at] != '\r' && u[at] != '\n') ++at;
    return at;
}

// Where the line after the break at at starts.
size_t lineAfterBreak(std::string_view bytes, size_t at) {
    return at + 1 + (bytes[at] == '\r' && at + 1 < bytes.size() && bytes[at + 1] == '\n');
}

// Whether the line that ends with the break at at holds a byte other than a blank, a line
// that is not blank where empty lines set paragraphs apart.
bool filledLineBefore(std::string_view bytes, size_t at) {
    if (bytes[at] == '\n' && at > 0 && bytes[at - 1] == '\r') --at;
    while (at > 0) {
        const char c = bytes[--at];
        if (c == '\r' || c == '\n') return false;
        if (c != ' ') return true;
    }
    return false;
}

// The text a body is made from, cut into chunks that threads make apart: the text itself in
// Windows-1251, or its UTF-8, which each chunk decodes for itself.
struct ChunkedText {
    std::string_view bytes;  // Windows-1251, or UTF-8 without its byte-order mark
    bool utf8 = false;
    std::vector<size_t> starts;  // of each chunk in bytes, then bytes.size()

    size_t count() const { return starts.empty() ? 0 : starts.size() - 1; }
};

// The start of UTF-8 text decoded as far as the recognition of its paragraph layout reads
// (ParagraphLayoutFor): the lines that begin in the first kLayoutWindow bytes once decoded,
// and the byte after the break that ends the last of them, or all of the text.
std::string_view layoutPrefix(std::string_view utf8, DecodedUtf8& decoded) {
    constexpr size_t kStep = size_t{64} << 10;
    size_t from = kLayoutWindow - 1;  // where a break that ends the last line is looked for
    for (size_t at = 0; at < utf8.size();) {
        const size_t end = std::min(utf8.size(), at + kStep);
        const size_t cut = end < utf8.size() ? lastCharacterStart(utf8, end) : end;
        decoded.append(utf8.substr(at, cut - at));
        at = cut;
        const std::string_view text = decoded.view();
        if (text.size() <= from) continue;
        const size_t brk = text.find_first_of("\r\n", from);
        if (brk == kNone) {
            from = text.size();
        } else if (brk + 1 < text.size()) {
            return text;
        } else {
            from = brk;
        }
    }
    return decoded.view();
}

// A chunk as its walk reads it: its lines lie in text from first to to, and text goes on
// after to as far as the walk may look (the byte after a line's break, a run of blanks, the
// rest of the text while it is longer than a piece), or to the text's end.
struct ChunkWindow {
    std::string_view text;
    size_t first = 0, to = 0;
};

// The window of chunk j. In Windows-1251 it is the text itself; UTF-8 is decoded into
// decoded, the chunk and then more of the text until the walk has all it may look at.
ChunkWindow windowOf(const ChunkedText& t, size_t j, DecodedUtf8& decoded) {
    const size_t from = t.starts[j], to = t.starts[j + 1];
    if (!t.utf8) return {t.bytes, from, to};
    decoded.clear();
    decoded.append(t.bytes.substr(from, to - from));
    const size_t length = decoded.size();
    // A chunk ends after a line break, an ASCII byte, where a character begins.
    constexpr size_t kStep = size_t{4} << 10;
    for (size_t at = to; at < t.bytes.size();) {
        const size_t end = std::min(t.bytes.size(), at + kStep);
        const size_t cut = end < t.bytes.size() ? lastCharacterStart(t.bytes, end) : end;
        decoded.append(t.bytes.substr(at, cut - at));
        at = cut;
        const std::string_view text = decoded.view();
        if (text.size() - length > kPieceThreshold && text.back() != ' ' && text.back() != '\r')
            break;
    }
    return {decoded.view(), 0, length};
}

// Chunks of about chunk bytes, each starting a line; with afterFilled, a line after one that
// is not blank, so that a walk may begin there as if it began the text's part after a line.
// None is shorter than a piece, which is not worth the hand-over between threads.
std::vector<size_t> lineChunks(std::string_view bytes, size_t chunk, bool afterFilled) {
    chunk = std::max(chunk, kPieceLength);
    std::vector<size_t> starts{0};
    for (size_t from = chunk; from < bytes.size(); from = starts.back() + chunk) {
        size_t start = bytes.size();
        for (size_t at = nextBreak(bytes, from); at < bytes.size(); at = nextBreak(bytes, at + 1)) {
            if (afterFilled && !filledLineBefore(bytes, at)) continue;
            start = lineAfterBreak(bytes, at);
            break;
        }
        if (start >= bytes.size()) break;
        starts.push_back(start);
    }
    starts.push_back(bytes.size());
    return starts;
}

// What a survey of a text file's UTF-8 found: whether it is UTF-8 (Utf8Survey), and, when
// asked for, for each block of kSurveyBlock bytes how many bytes the characters that begin in
// it and its lone breaks make once decoded and joined.
constexpr unsigned kSurveyShift = 8;
constexpr size_t kSurveyBlock = size_t{1} << kSurveyShift;

struct TextSurvey {
    Utf8Survey utf8;
    std::vector<std::uint16_t> counts;
};

// Surveys utf8 on up to threads threads, each a share of blocks at a time; stops once a byte
// is found that is not UTF-8.
TextSurvey surveyText(std::string_view utf8, unsigned threads, bool counted) {
    const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    const size_t blocks = (n + kSurveyBlock - 1) / kSurveyBlock;
    constexpr size_t kShare = 4096;  // blocks a thread takes at a time
    const size_t shares = (blocks + kShare - 1) / kShare;
    TextSurvey survey;
    if (counted) survey.counts.resize(blocks);
    struct Share {
        Utf8Survey utf8;
        size_t start = 0, end = 0;  // where its characters begin and end
    };
    std::vector<Share> done(shares);
    std::atomic<bool> invalid{false};
    std::atomic<size_t> next{0};
    const auto surveyShares = [&] {
        for (size_t k; (k = next.fetch_add(1)) < shares && !invalid.load();) {
            Share& share = done[k];
            const size_t from = k * kShare, to = std::min(blocks, from + kShare);
            size_t at = from * kSurveyBlock;
            while (at < n && (u[at] & 0xC0) == 0x80) ++at;  // a character of the share before
            share.start = at;
            if (!counted) {
                share.end = SurveyUtf8Range(utf8, at, to * kSurveyBlock, share.utf8);
            } else {
                std::uint16_t* const counts = survey.counts.data() + from;
                share.end = SurveyUtf8Blocks(utf8, at, to * kSurveyBlock, from * kSurveyBlock,
                                             kSurveyShift, counts, share.utf8);
                // The lone breaks, 64 bytes at a time, four to a block.
                const size_t end = std::min(n, to * kSurveyBlock);
                for (size_t p = from * kSurveyBlock; p < end; p += 64) {
                    const BlockBreaks breaks = blockBreaksAt(u, n, p);
                    const size_t b = p / kSurveyBlock - from;
                    counts[b] = static_cast<std::uint16_t>(counts[b] +
                                                           bitCount(breaks.ends & ~breaks.pairs));
                }
            }
            if (!share.utf8.valid) invalid.store(true);
        }
    };
    if (shares > 0) {
        const Threads pool =
            StartThreads(std::min<size_t>(std::max(threads, 1u), shares) - 1, surveyShares);
        surveyShares();
    }
    survey.utf8.valid = !invalid.load();
    for (size_t k = 0; k < shares && survey.utf8.valid; ++k) {
        // Bytes between two shares that go on no character are no UTF-8.
        survey.utf8.valid = k + 1 == shares || done[k].end == done[k + 1].start;
        survey.utf8.multiByte |= done[k].utf8.multiByte;
    }
    return survey;
}

// The chunks of UTF-8 text in paragraph mode without blank lines: as bodyChunks cuts
// Windows-1251 text, at starts of pieces, the pieces as streamParagraphs cuts the decoded text.
// A piece ends with its first line whose end lies kPieceLength or more bytes of the decoded,
// joined text after its start. Whole blocks that cannot hold such an end are passed over by
// their counts; the rest is read from the start of the block where one may be.
std::vector<size_t> utf8PieceChunks(std::string_view utf8, const std::vector<std::uint16_t>& counts,
                                    size_t chunk) {
    const auto* u = reinterpret_cast<const unsigned char*>(utf8.data());
    const size_t n = utf8.size();
    size_t total = 0;  // the joined length
    for (const std::uint16_t c : counts) total += c;
    if (n > 0 && u[n - 1] != '\r' && u[n - 1] != '\n') total += 2;
    // From at, at joined place j, to the end of the first line that ends at target or later:
    // the start of the next line and its joined place; nothing when the text ends first.
    const auto lineEndFrom = [&](size_t at, size_t j,
                                 size_t target) -> std::optional<std::pair<size_t, size_t>> {
        // A block may begin with the LF of a CR LF, whose line ended at the CR before it.
        if (at < n && at > 0 && u[at] == '\n' && u[at - 1] == '\r') ++at, ++j;
        while (at < n) {
            const size_t brk = nextBreak(utf8, at);
            Utf8Survey survey;
            SurveyUtf8Range(utf8, at, brk, survey);
            j += survey.decoded;
            if (brk == n) return std::nullopt;
            const size_t after = lineAfterBreak(utf8, brk);
            if (j >= target) return std::make_pair(after, j + 2);
            j += 2;  // CR LF, or a lone break made CR LF
            at = after;
        }
        return std::nullopt;
    };
    std::vector<size_t> starts{0};
    size_t block = 0, blockJoined = 0;  // a block, and the joined place where it begins
    size_t s = 0, sJoined = 0;          // the piece's start
    while (s < n && total - sJoined > kPieceThreshold) {
        const size_t target = sJoined + kPieceLength;
        for (; block < s / kSurveyBlock; ++block) blockJoined += counts[block];
        while (block < counts.size() && blockJoined + counts[block] <= target)
            blockJoined += counts[block++];
        size_t from = s, fromJoined = sJoined;
        if (block > s / kSurveyBlock) {
            from = block * kSurveyBlock;
            while (from < n && (u[from] & 0xC0) == 0x80) ++from;
            fromJoined = blockJoined;
        }
        const auto next = lineEndFrom(from, fromJoined, target);
        if (!next || next->first >= n) break;
        s = next->first;
        sJoined = next->second;
        if (s - starts.back() >= chunk) starts.push_back(s);
    }
    starts.push_back(n);
    return starts;
}

// Runs work(j, decoded) for every chunk from from on, on up to threads threads, this one
// among them, each with a decoding buffer of its own; a worker takes the chunks in order and
// stops once stop(j) says it need not go on.
template <class Work, class Stop>
void forEachChunk(const ChunkedText& t, size_t from, unsigned threads, const Work& work,
                  const Stop& stop) {
    if (from >= t.count()) return;
    std::atomic<size_t> next{from};
    const auto take = [&] {
        DecodedUtf8 decoded;
        for (size_t j; (j = next.fetch_add(1)) < t.count() && !stop(j);) work(j, decoded);
    };
    const Threads pool =
        StartThreads(std::min<size_t>(std::max(threads, 1u), t.count() - from) - 1, take);
    take();
}

// The title of a page in paragraph mode, looked for chunk by chunk: what FirstHeading finds in
// the text (blank lines: what BlockTitleFinder finds). A chunk begins where the walk over the
// whole text starts a piece (blank lines: after a line that is not blank), so each chunk is
// looked through apart: the title is in the first one that holds a heading. The first chunk
// is looked through here, most texts having their title there; the others, when it has none,
// on up to threads threads.
std::string titleOf(const ChunkedText& t, ParagraphLayout layout, unsigned threads) {
    const bool blankLines = layout != ParagraphLayout::Indent;
    struct Found {
        bool heading = false;
        std::string title;
    };
    const auto look = [&](size_t j, DecodedUtf8& decoded) {
        const ChunkWindow w = windowOf(t, j, decoded);
        Found found;
        if (blankLines) {
            BlockTitleFinder finder(layout, j == 0);
            walkRawText(w.text, finder, true, w.first, w.to);
            found = {finder.foundHeading(), std::string(finder.title())};
        } else {
            FirstHeading finder;
            walkRawText(w.text, finder, false, w.first, w.to);
            found = {!finder.title.empty(), std::string(finder.title)};
        }
        return found;
    };
    DecodedUtf8 decoded;
    Found first = look(0, decoded);
    if (first.heading || t.count() < 2) return first.title;
    std::vector<Found> found(t.count());
    std::atomic<size_t> earliest{kNone};  // of the chunks with a heading found so far
    forEachChunk(
        t, 1, threads,
        [&](size_t j, DecodedUtf8& own) {
            found[j] = look(j, own);
            if (!found[j].heading) return;
            for (size_t e = earliest.load(); j < e && !earliest.compare_exchange_weak(e, j);) {
            }
        },
        [&](size_t j) { return j > earliest.load(); });
    const size_t e = earliest.load();
    return e == kNone ? first.title : found[e].title;
}

// What a worker made of a chunk, kept in its slot until it is put.
struct MadeChunk {
    DecodedUtf8 decoded;             // UTF-8: the chunk's window
    ChunkWindow window;              // where its lines are
    std::string bytes;               // what was made of it
    std::unique_ptr<char[]> buffer;  // what is made goes through it to bytes
    std::vector<Checkpoint> checkpoints;
    BodyRange range;
    size_t joined = 0;        // the length of its text once joined
    size_t lastMeta = kNone;  // the last place in bytes where a META tag may start
    // For a sink that writes UTF-8: bytes encoded, from each checkpoint on.
    std::unique_ptr<char[]> encoded;
    size_t encodedRoom = 0, encodedSize = 0;
    std::vector<size_t> encodedAt;  // of each checkpoint's bytes in encoded; kNone if not
    size_t encodedUpTo = 0;         // bytes before it are in encoded; the rest is not
    // With links: the addresses of bytes up to the last checkpoint (LinkPiece), and how many
    // lie before each checkpoint; kNone where the scan was not settled there.
    std::vector<links_detail::FoundAddress> addresses;
    std::vector<size_t> linkedAt;
    std::vector<size_t> marks;  // the checkpoints' places in bytes

    // Whether no META tag starts in bytes from from on.
    bool withoutMeta(size_t from) const { return lastMeta == kNone || lastMeta < from; }
};

// Encodes what a worker made for a sink that writes UTF-8, as the sink's writer would from
// each checkpoint on, so that the writer can take it as it stands (PageSink::writeEncoded).
// A reference that a checkpoint's bytes end in the middle of leaves that checkpoint without.
void encodeMade(MadeChunk& m) {
    const std::string_view bytes = m.bytes;
    if (m.encodedRoom < 3 * bytes.size()) {
        m.encodedRoom = 3 * bytes.size() + bytes.size() / 2;
        m.encoded = std::make_unique_for_overwrite<char[]>(m.encodedRoom);
    }
    m.encodedAt.assign(m.checkpoints.size(), kNone);
    size_t at = 0, size = 0;  // the bytes encoded so far, and what they became
    const auto encode = [&](size_t to) {
        size_t written = 0;
        at += EncodeUtf8Piece(bytes.substr(at, to - at), m.encoded.get() + size, written);
        size += written;
    };
    for (size_t k = 0; k < m.checkpoints.size(); ++k) {
        const size_t to = m.checkpoints[k].made;
        if (to < at) continue;
        encode(to);
        if (at == to) m.encodedAt[k] = size;
    }
    encode(bytes.size());
    m.encodedUpTo = at;
    m.encodedSize = size;
}

// Puts what a worker made of a chunk from checkpoint k on: encoded, when the sink writes
// UTF-8 and the worker could encode it from there.
void putMade(const MadeChunk& m, size_t k, bool encoded, StreamOutput& out) {
    const std::string_view bytes = m.bytes;
    const size_t from = m.checkpoints[k].made;
    const bool withoutMeta = m.withoutMeta(from);
    if (encoded && m.encodedAt[k] != kNone) {
        const size_t encodedFrom = m.encodedAt[k];
        out.putEncoded(bytes.substr(from, m.encodedUpTo - from),
                       {m.encoded.get() + encodedFrom, m.encodedSize - encodedFrom}, withoutMeta);
        out.putUncopied(bytes.substr(m.encodedUpTo), withoutMeta);
    } else {
        out.putUncopied(bytes.substr(from), withoutMeta);
    }
}

// Links what a worker made of a chunk, where no META tag may stand in it and the sink writes
// Windows-1251, so that the links of most of it are made on the worker's thread.
void linkMade(MadeChunk& m) {
    m.marks.clear();
    for (const Checkpoint& c : m.checkpoints) m.marks.push_back(c.made);
    if (!m.withoutMeta(0)) m.marks.clear();
    LinkPiece(m.bytes, m.marks, m.addresses, m.linkedAt);
}

// Puts what a worker made of a chunk from checkpoint k on, as putMade does, through links,
// taking the links the worker made where its scan and the pass of links agree: both settled,
// after the same byte, the worker's at checkpoint k. Its bytes up to the last checkpoint
// where the worker's scan was settled go on linked; the rest goes through the pass. False,
// nothing put, where they do not agree.
bool putLinked(const MadeChunk& m, size_t k, LinkingSink& links, StreamOutput& out) {
    if (k >= m.linkedAt.size() || m.linkedAt[k] == kNone) return false;
    size_t last = m.linkedAt.size() - 1;
    while (m.linkedAt[last] == kNone) --last;
    if (last == k) return false;
    const std::string_view bytes = m.bytes;
    const size_t from = m.checkpoints[k].made, to = m.checkpoints[last].made;
    out.flush();
    if (!links.settled() || links.lastByte() != static_cast<unsigned char>(bytes[from - 1]))
        return false;
    links.writeLinked(
        bytes.substr(from, to - from), from,
        std::span(m.addresses).subspan(m.linkedAt[k], m.linkedAt[last] - m.linkedAt[k]));
    out.putUncopied(bytes.substr(to), true);
    return true;
}

// Slots for the chunks of t, each with the room its bytes take as a rule; a chunk that needs
// more (a long line) takes it as it is made. The text of a chunk grows a quarter as it is
// made.
constexpr size_t kChunkBuffer = size_t{64} << 10;

size_t roomForChunk(size_t length) { return length / 4 * 5 + 4096; }

std::vector<MadeChunk> chunkSlots(const ChunkedText& t, const StreamThreads& threads,
                                  bool parallel) {
    std::vector<MadeChunk> slots(parallel ? SlotsToMakeInOrder(t.count(), threads.threads) : 1);
    const size_t room = roomForChunk(SlotChunkLength(t.starts, threads.chunk));
    for (MadeChunk& m : slots) {
        m.bytes.reserve(room);
        m.buffer = std::make_unique_for_overwrite<char[]>(kChunkBuffer);
    }
    return slots;
}

// Makes a chunk's bytes with make(window, chunkOut), into its slot.
template <class Make>
void makeChunk(const ChunkedText& t, size_t j, MadeChunk& m, bool encode, const Make& make) {
    m.window = windowOf(t, j, m.decoded);
    m.bytes.clear();
    m.bytes.reserve(roomForChunk(m.window.to - m.window.first));
    m.checkpoints.clear();
    AppendingSink sink(m.bytes);
    StreamOutput chunkOut(sink, {m.buffer.get(), kChunkBuffer}, true);
    make(m, chunkOut);
    chunkOut.flush();
    m.lastMeta = LastPossibleMetaTag(m.bytes);
    if (encode) encodeMade(m);
}

// The body of a page in paragraph mode, made from the chunks of t on threads (parallel), or
// here chunk by chunk, and put out in order. What a chunk makes depends on the chunks before
// it only through the state its first line begins with (LineState). A worker makes its chunk
// from the state a text begins with, noting checkpoints; when the chunk is put, its first
// lines are made again here from the state the chunk before left, until this walk stands at a
// checkpoint as the worker's did, and from there on what the worker made is put as it stands:
// the first line that is not blank, as a rule, or the few up to the end of a paragraph whose
// quotes are open. Made here chunk by chunk, each is made from the state the chunk before
// left and put whole. At most twice as many chunks as threads are held at a time. Returns the
// joined text's length.
template <bool kToday>
size_t streamChunkedBody(const ChunkedText& t, const ConversionSettings& s, ParagraphLayout layout,
                         StreamOutput& out, const StreamThreads& threads, bool parallel,
                         LinkingSink* links) {
    const bool encode = out.sink().charset() == PageCharset::Utf8;
    // Made on the threads, the links of a chunk are made there too (linkMade, putLinked).
    LinkingSink* const linking = parallel && !encode ? links : nullptr;
    LineState state;
    size_t joined = 0, lones = 0;
    bool breakAdded = false;
    std::vector<MadeChunk> slots = chunkSlots(t, threads, parallel);
    MakeInOrder<MadeChunk>(
        t.count(), parallel ? threads.threads : 0, slots,
        [&](size_t j, MadeChunk& m) {
            makeChunk(t, j, m, encode, [&](MadeChunk& made, StreamOutput& chunkOut) {
                const ChunkWindow& w = made.window;
                made.range =
                    streamParagraphs<kToday>(w.text, w.first, w.to, parallel ? LineState{} : state,
                                             s, layout, chunkOut, &made.checkpoints);
            });
            if (linking) linkMade(m);
        },
        [&](size_t, const MadeChunk& m) {
            const ChunkWindow& w = m.window;
            const BodyRange again = streamParagraphs<kToday>(w.text, w.first, w.to, state, s,
                                                             layout, out, nullptr, m.checkpoints);
            if (again.met != kNone) {
                if (!linking || !putLinked(m, again.met, *linking, out))
                    putMade(m, again.met, encode, out);
                state = m.range.state;
            } else {
                state = again.state;
            }
            joined += w.to - w.first;
            lones += m.range.lones;
            breakAdded = m.range.breakAdded;
        });
    return joined + lones + (breakAdded ? 2 : 0);
}

// The body of a preformatted page from the chunks of t: each chunk's lines joined (and styled)
// apart, as no line depends on another, on threads (parallel) or here chunk by chunk. Returns
// the joined text's length.
size_t streamChunkedPre(const ChunkedText& t, const ConversionSettings& s, StreamOutput& out,
                        const StreamThreads& threads, bool parallel) {
    const bool encode = out.sink().charset() == PageCharset::Utf8;
    size_t joined = 0;
    std::vector<MadeChunk> slots = chunkSlots(t, threads, parallel);
    MakeInOrder<MadeChunk>(
        t.count(), parallel ? threads.threads : 0, slots,
        [&](size_t j, MadeChunk& m) {
            makeChunk(t, j, m, encode, [&](MadeChunk& made, StreamOutput& chunkOut) {
                const ChunkWindow& w = made.window;
                made.checkpoints.push_back({w.first, 0, {}});
                const TextStyler styler = TextStyler::ForPreformatted(s);
                if (styler.active()) {
                    StyledOutput styled{styler, chunkOut};
                    made.joined = putJoined(w.text, styled, w.first, w.to);
                } else {
                    made.joined = putJoined(w.text, chunkOut, w.first, w.to);
                }
            });
        },
        [&](size_t, const MadeChunk& m) {
            putMade(m, 0, encode, out);
            joined += m.joined;
        });
    return joined;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Entry points

bool TextToHtmlPage(std::string_view text, const ConversionSettings& s, const PageTemplate& classic,
                    std::string& page, const std::function<void(int)>& progress,
                    ParagraphLayout* layout) {
    if (findCrLf(text) == kNone) return false;
    const PageTemplate& t = PageTemplateFor(classic, s);
    if (s.pre) {
        page = preformattedPage(text, s, t);
        return true;
    }
    const ParagraphLayout used = ParagraphLayoutFor(s.paragraphs, text);
    page = paragraphPage(text, s, used, t, progress);
    if (s.toc) {
        const TableOfContents toc = MakeTableOfContents(
            page, BodyTagPosition(t, page), s.pageKind == PageKind::Html5, kLeastTocHeadings);
        ApplyPageEdits(page, toc.edits);
    }
    if (layout) *layout = used;
    return true;
}

std::optional<std::string> TextFileToPage(std::string_view text, const ConversionSettings& s,
                                          const PageTemplate& t) {
    std::string page;
    if (!TextToHtmlPage(text, s, t, page)) return std::nullopt;
    if (s.check2) {
        MarkUpLinksInPlace(page, BodyTagPosition(t, page));
    }
    return page;
}

}  // namespace vantorel

namespace vantorel {

GatheringSink::GatheringSink(PageSink& next, size_t capacity)
    : next_(next), capacity_(std::max(capacity, kDirectPiece)) {}

void GatheringSink::write(std::string_view piece) {
    if (piece.size() >= kDirectPiece) {
        flush();
        next_.write(piece);
        return;
    }
    if (piece.size() > capacity_ - used_) flush();
    if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
    std::char_traits<char>::copy(buffer_.get() + used_, piece.data(), piece.size());
    used_ += piece.size();
}

void GatheringSink::flush() {
    if (used_ == 0) return;
    next_.write({buffer_.get(), used_});
    used_ = 0;
}

std::optional<size_t> StreamTextFilePage(std::string_view raw, const ConversionSettings& s,
                                         const PageTemplate& classic, PageSink& sink, size_t buffer,
                                         const StreamThreads& threads, TextCoding coding) {
    const PageTemplate& t = PageTemplateFor(classic, s);
    // A text file's bytes are read as DecodeTextBytes reads them: UTF-8, decoded a chunk at a
    // time as it is converted, never whole; otherwise converted from the code page recognised
    // when check1 is on, or as they stand.
    const size_t chunk = std::max<size_t>(threads.chunk, 1);
    bool utf8 = false;
    ParagraphLayout layout = ParagraphLayout::Indent;
    DecodedUtf8 prefix;
    std::vector<std::uint16_t> counts;
    std::optional<std::string> recoded;
    if (coding == TextCoding::TextFile) {
        const std::string_view body = Utf8TextBody(raw);
        // A text whose start is no UTF-8 is none: most that are not are told so at once.
        Utf8Survey start;
        SurveyUtf8Range(body, 0, 2 * kLayoutWindow, start);
        if (start.valid) {
            // The layout is recognised first, on the start of the text read as UTF-8: only a
            // text whose paragraphs are set apart by indents needs the survey to count its
            // pieces. A text that turns out not to be UTF-8 is recognised again.
            if (!s.pre) layout = ParagraphLayoutFor(s.paragraphs, layoutPrefix(body, prefix));
            TextSurvey survey =
                surveyText(body, threads.threads, !s.pre && layout == ParagraphLayout::Indent);
            utf8 = survey.utf8.valid && (survey.utf8.multiByte || body.size() < raw.size());
            if (utf8) counts = std::move(survey.counts);
        }
        if (utf8)
            raw = body;
        else if (s.check1 && (recoded = RecognisedTextBytes(raw)))
            raw = *recoded;
    }
    if (raw.empty()) return std::nullopt;
    // The page made whole, for what the streamed page cannot make; the joined text's length.
    const auto wholePage = [&] {
        const std::string text = JoinLinesCrLf(utf8 ? std::string_view(Utf8ToCp1251(raw)) : raw);
        sink.write(*TextFileToPage(text, s, t));
        return text.size();
    };
    // A table of contents needs every heading before the body.
    if (s.toc && !s.pre) return wholePage();
    if (!utf8 && !s.pre) layout = ParagraphLayoutFor(s.paragraphs, raw);
    const bool blankLines = layout != ParagraphLayout::Indent;
    // A long text is made by threads a chunk at a time; UTF-8 always is, so that it is never
    // decoded whole.
    const bool parallel = threads.threads > 1 && raw.size() >= 2 * chunk;
    ChunkedText chunks{raw, utf8, {}};
    if (parallel || utf8) {
        if (s.pre || blankLines)
            chunks.starts = lineChunks(raw, chunk, !s.pre);
        else if (utf8)
            chunks.starts = utf8PieceChunks(raw, counts, chunk);
        else
            chunks.starts = bodyChunks(raw, chunk, threads.threads);
    }
    counts = {};
    const bool chunked = utf8 || chunks.count() >= 2;
    std::string head(t.PageHeadStart);
    const TextStyler styler = s.pre ? TextStyler::ForPreformatted(s) : TextStyler::ForParagraphs(s);
    const auto title = [&styler](std::string_view line) {
        return styler.active() ? styler.styled(line) : std::string(line);
    };
    if (s.pre) {
        const std::string_view first = raw.substr(0, nextBreak(raw, 0));
        head.append(title(utf8 ? std::string_view(Utf8ToCp1251(first)) : first));
        head.append(t.PageHeadRest);
        head.append(ParagraphRule(s, "pre"));
    } else {
        if (chunked) {
            head.append(title(titleOf(chunks, layout, parallel ? threads.threads : 1)));
        } else if (blankLines) {
            BlockTitleFinder first(layout);
            walkRawText(raw, first, true);
            head.append(title(first.title()));
        } else {
            FirstHeading first;
            walkRawText(raw, first, false);
            head.append(title(first.title));
        }
        head.append(t.PageHeadRest);
        head.append(ParagraphRule(s, "p"));
        head.append(HeadingRule(s));
    }
    head.append(BackgroundRule(s));
    head.append(BodyTagLine(t, s));
    // The links are made from the body tag on, which the head holds. A template whose page
    // would have it nowhere after the first byte is converted whole instead.
    const Pos body = s.check2 ? BodyTagPosition(t, head) : 0;
    if (s.check2 && body <= 0) return wholePage();

    const size_t capacity = std::min(buffer, raw.size() + raw.size() / 2 + head.size() + 64);
    StreamOutput out(sink, capacity, false);
    std::optional<LinkingSink> links;
    out.put(std::string_view(head).substr(0, static_cast<size_t>(body)));
    if (s.check2) {
        links.emplace(sink, capacity);
        out.to(*links);
    }
    out.put(std::string_view(head).substr(static_cast<size_t>(body)));
    size_t joined = 0;
    if (s.pre) {
        out.put("<pre>");
        if (chunked) {
            joined = streamChunkedPre(chunks, s, out, threads, parallel);
        } else if (styler.active()) {
            StyledOutput styled{styler, out};
            joined = putJoined(raw, styled);
        } else {
            joined = putJoined(raw, out);
        }
        out.put("</pre>");
        out.put(LineBreak);
    } else {
        // The options for texts of today and the layouts of today write through the styler
        // and read the blank lines.
        const bool today = blankLines || styler.active();
        if (chunked && today)
            joined = streamChunkedBody<true>(chunks, s, layout, out, threads, parallel,
                                             links ? &*links : nullptr);
        else if (chunked)
            joined = streamChunkedBody<false>(chunks, s, layout, out, threads, parallel,
                                              links ? &*links : nullptr);
        else if (today)
            joined = streamBody<true>(raw, s, layout, out);
        else
            joined = streamBody<false>(raw, s, layout, out);
        // The modern page closes only a paragraph left open.
        if (s.pageKind == PageKind::Classic || out.endsInParagraph()) out.put("</p>");
    }
    out.put(t.PageEnd);
    out.flush();
    if (links) links->finish();
    return joined;
}

}  // namespace vantorel
