#include "convert/text_to_html.h"

#include <cstring>

#include "convert/links.h"
#include "core/big_buffer.h"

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

// The most a line adds to its own text: a closing, a heading's tags and a line break.
constexpr size_t kMarkupPerLine = 32;

bool endsSentence(char c) { return c == '.' || c == '!' || c == '?' || c == ':'; }

// Windows-1251 lower-case Cyrillic letters "а" to "я" lie above 0xDF.
bool isRussianLowerCase(char c) { return static_cast<unsigned char>(c) > 0xDF; }

// ---------------------------------------------------------------------------------------
// Paragraph mode: the walk over a text, piece by piece and pass by pass.

// The next piece of the remaining text, taken off its front.
std::string_view takePiece(std::string_view& remaining) {
    size_t cut = remaining.size();
    if (remaining.size() > kPieceThreshold) {
        const size_t eol = findCrLf(remaining, kPieceLength);
        if (eol != kNone) cut = eol + 2;
    }
    const std::string_view piece = remaining.substr(0, cut);
    remaining.remove_prefix(cut);
    return piece;
}

// Walks text as the conversion cuts it. For each pass, after the blank lines before it are
// removed, calls visit.line(line, rest, blanks) for a line (rest: what follows its line break
// in the piece) or visit.finalPart(part, blanksUsedItUp) for the last part of a piece. Either
// returns false to end the walk. Every character is visited: a short remainder after the
// last piece is a piece too.
template <class Visitor>
void walkText(std::string_view text, Visitor& visit) {
    for (std::string_view remaining = text; !remaining.empty();) {
        std::string_view piece = takePiece(remaining);
        for (;;) {
            int blanks = 0;
            while (piece.size() >= 2 && piece[0] == '\r' && piece[1] == '\n') {
                piece.remove_prefix(2);
                ++blanks;
            }
            const size_t eol = piece.empty() ? kNone : findCrLf(piece);
            if (eol == kNone) {
                if (!visit.finalPart(piece, blanks > 0 && piece.empty())) return;
                break;
            }
            const std::string_view line = piece.substr(0, eol);
            piece.remove_prefix(eol + 2);
            if (!visit.line(line, piece, blanks)) return;
            if (piece.empty()) break;
        }
    }
}

// A line with a blank line before it and an empty line after it is a heading.
bool headingByBlankLines(std::string_view rest, int blanks) {
    return !rest.empty() && rest[0] == '\r' && blanks >= 1;
}

// The page title: the first heading found by blank lines, looked for in the first part of
// the text only, so that the head can be written before the body. A title further on is
// put in by the converter at the end.
class TitleFinder {
public:
    bool line(std::string_view line, std::string_view rest, int blanks) {
        if (headingByBlankLines(rest, blanks)) {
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

class ParagraphConverter {
public:
    ParagraphConverter(const ConversionSettings& s, Output& out, size_t progressBase,
                       size_t inputLength, const std::function<void(int)>& progress)
        : s_(s),
          out_(out),
          progressBase_(progressBase),
          onePercent_(inputLength / 100),
          progress_(progress) {}

    bool line(std::string_view line, std::string_view rest, int blanks) {
        convertLine(line, rest, blanks);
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
        out_.makeRoom(rest.size() + kMarkupPerLine);
        if (pendingClose_) closeParagraph();
        if (pendingOpen_) out_.put("<p>");
        out_.put(rest);
        closeParagraph();
    }

    // One line; rest is what follows its line break in the piece.
    void convertLine(std::string_view line, std::string_view rest, int blanks) {
        // A run of headings found by blank lines shares one closing of the paragraph
        // before them.
        if (headingByBlankLines(rest, blanks)) {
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

        out_.makeRoom(line.size() + kMarkupPerLine);
        if (pendingClose_) closeParagraph();
        if (lead >= 10 || headingRun_) {
            out_.put("<h2>");
            out_.put(line);
            out_.put("</h2>");
            out_.put(LineBreak);
            pendingOpen_ = true;
            pendingClose_ = false;
            return;
        }

        if (lead >= 2 || pendingOpen_) out_.put("<p>");
        const size_t last = onlySpaces ? kNone : line.find_last_not_of(' ');
        const char lastChar = last == kNone ? '\0' : line[last];
        if (last != kNone && endsSentence(lastChar)) {
            // A sentence end followed by a lower-case Russian letter goes on.
            const bool continues = !rest.empty() && isRussianLowerCase(rest[0]);
            pendingClose_ = pendingOpen_ = !continues;
        } else {
            pendingClose_ = pendingOpen_ = false;
        }
        if (last != kNone && lastChar == '-') {
            // A divided word is joined with the next line.
            out_.put(line.substr(0, line.size() - 1));
        } else {
            out_.put(line);
            out_.put(' ');
        }
    }

    void closeParagraph() {
        out_.put("</p>");
        out_.put(LineBreak);
    }

    void showProgress() {
        if (!progress_ || onePercent_ == 0) return;
        const size_t percent = (out_.size() - progressBase_) / onePercent_;
        if (percent >= 100 || static_cast<int>(percent) == lastPercent_) return;
        lastPercent_ = static_cast<int>(percent);
        progress_(lastPercent_);
    }

    const ConversionSettings& s_;
    Output& out_;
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

std::string paragraphPage(std::string_view text, const ConversionSettings& s, const PageTemplate& t,
                          const std::function<void(int)>& progress) {
    std::string page;
    // Line breaks become blanks and tags are added; half again the input covers the usual
    // text, and a longer page only grows the buffer.
    page.reserve(text.size() + text.size() / 2 + 4096);
    AdviseHugePages(page);
    TitleFinder early;
    walkText(text, early);
    page.append(t.PageHeadStart);
    page.append(early.title());
    page.append(t.PageHeadRest);
    const size_t progressBase = page.size();
    page.append(ParagraphRule(s, "p"));
    page.append(HeadingRule(s));
    page.append(BackgroundRule(s));
    page.append(BodyTagLine(t, s));

    Output out(page);
    ParagraphConverter converter(s, out, progressBase, text.size(), progress);
    walkText(text, converter);
    out.finish();
    page.append("</p>");
    page.append(t.PageEnd);
    // A title found further on than the first look went goes in after the fixed head start.
    if (!early.found()) page.insert(t.PageHeadStart.size(), converter.title());
    return page;
}

std::string preformattedPage(std::string_view text, const ConversionSettings& s,
                             const PageTemplate& t) {
    const size_t eol = findCrLf(text);
    return PreformattedPage(t, s, text.substr(0, eol), text);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Entry points

bool TextToHtmlPage(std::string_view text, const ConversionSettings& s, const PageTemplate& t,
                    std::string& page, const std::function<void(int)>& progress) {
    if (findCrLf(text) == kNone) return false;
    page = s.pre ? preformattedPage(text, s, t) : paragraphPage(text, s, t, progress);
    return true;
}

std::optional<std::string> TextFileToPage(std::string_view text, const ConversionSettings& s,
                                          const PageTemplate& t) {
    std::string page;
    if (!TextToHtmlPage(text, s, t, page)) return std::nullopt;
    if (s.check2) {
        const Pos body = BodyTagPosition(t, page);
        for (std::string_view prefix : kLinkPrefixes) MarkUpLinksInPlace(page, prefix, body);
    }
    return page;
}

}  // namespace vantorel
