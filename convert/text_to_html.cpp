#include "convert/text_to_html.h"

#include <cstring>

#include "convert/links.h"
#include "core/program_state.h"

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

bool endsSentence(char c) { return c == '.' || c == '!' || c == '?' || c == ':'; }

// Windows-1251 lower-case Cyrillic letters "а" to "я" lie above 0xDF.
bool isRussianLowerCase(char c) { return static_cast<unsigned char>(c) > 0xDF; }

// ---------------------------------------------------------------------------------------
// Paragraph mode: one run over a text, piece by piece and line by line.

class ParagraphConverter {
public:
    ParagraphConverter(const ConversionSettings& s, std::string& out, size_t progressBase,
                       size_t inputLength, const std::function<void(int)>& progress)
        : s_(s),
          out_(out),
          progressBase_(progressBase),
          onePercent_(inputLength / 100),
          progress_(progress) {}

    // Converts one piece, pass by pass, until it is used up.
    void convertPiece(std::string_view piece) {
        for (;;) {
            int blanks = 0;
            while (piece.size() >= 2 && piece[0] == '\r' && piece[1] == '\n') {
                piece.remove_prefix(2);
                ++blanks;
            }
            const size_t eol = piece.empty() ? kNone : findCrLf(piece);
            if (eol == kNone) {
                finalStep(piece, blanks > 0 && piece.empty());
                showProgress();
                return;
            }
            const std::string_view line = piece.substr(0, eol);
            piece.remove_prefix(eol + 2);
            convertLine(line, piece, blanks);
            showProgress();
            if (piece.empty()) return;
        }
    }

    std::string_view title() const { return title_; }

private:
    // The last part of a piece, which holds no line break (or is what blank lines left).
    void finalStep(std::string_view rest, bool blanksUsedItUp) {
        // Without the removal of extra line breaks the last blank line is kept.
        if (!s_.check4 && blanksUsedItUp) rest = LineBreak;
        if (pendingClose_) closeParagraph();
        if (pendingOpen_) out_.append("<p>");
        out_.append(rest);
        closeParagraph();
    }

    // One line; rest is what follows its line break in the piece.
    void convertLine(std::string_view line, std::string_view rest, int blanks) {
        // A line between a blank line and an empty line is a heading. A run of such
        // headings shares one closing of the paragraph before them.
        if (!rest.empty() && rest[0] == '\r' && blanks >= 1) {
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

        if (pendingClose_) closeParagraph();
        if (lead >= 10 || headingRun_) {
            out_.append("<h2>");
            out_.append(line);
            out_.append("</h2>");
            out_.append(LineBreak);
            pendingOpen_ = true;
            pendingClose_ = false;
            return;
        }

        if (lead >= 2 || pendingOpen_) out_.append("<p>");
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
            out_.append(line.substr(0, line.size() - 1));
        } else {
            out_.append(line);
            out_.push_back(' ');
        }
    }

    void closeParagraph() {
        out_.append("</p>");
        out_.append(LineBreak);
    }

    void showProgress() {
        if (!progress_ || onePercent_ == 0) return;
        const size_t percent = (out_.size() - progressBase_) / onePercent_;
        if (percent >= 100 || static_cast<int>(percent) == lastPercent_) return;
        lastPercent_ = static_cast<int>(percent);
        progress_(lastPercent_);
    }

    const ConversionSettings& s_;
    std::string& out_;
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

std::string paragraphPage(std::string_view text, const ConversionSettings& s, const PageTemplate& t,
                          const std::function<void(int)>& progress) {
    std::string page;
    // Line breaks become blanks and tags are added; half again the input covers the usual
    // text, and a longer page only grows the buffer.
    page.reserve(text.size() + text.size() / 2 + 4096);
    page.append(t.PageHeadStart);
    page.append(t.PageHeadRest);
    const size_t progressBase = page.size();
    page.append(ParagraphRule(s, "p"));
    page.append(HeadingRule(s));
    page.append(BackgroundRule(s));
    page.append(BodyTagLine(t, s));

    ParagraphConverter converter(s, page, progressBase, text.size(), progress);
    // Every character is converted: a short remainder after the last piece is a piece too.
    for (std::string_view remaining = text; !remaining.empty();)
        converter.convertPiece(takePiece(remaining));
    page.append("</p>");
    page.append(t.PageEnd);
    // The title is known only at the end; it goes in after the fixed head start.
    page.insert(t.PageHeadStart.size(), converter.title());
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

bool ConvertTextToHtml(ProgramState& state) {
    DeletePreviewFile(state.locations);
    TakeUndoSnapshot(state);
    std::string page;
    const auto progress = [&state](int percent) { state.ui.setProgress(percent); };
    if (!TextToHtmlPage(state.DocumentText, state.settings, state.pageTemplate, page, progress)) {
        state.ui.showNotice(kNotConvertibleMessage);
        return false;
    }
    state.DocumentText = std::move(page);
    if (!state.settings.pre) state.ui.setProgress(0);
    return true;
}

void TextToHtmlCommand(ProgramState& state) {
    if (IsHtmlDocument(state)) {
        state.ui.showNotice(kAlreadyHtmlMessage);
        return;
    }
    TakeUndoSnapshot(state);
    state.DocumentText = state.editor.text();
    state.ui.setStatusText("Обработка текста файла " + state.SourceFileName + " размером " +
                           std::to_string(state.DocumentText.size()) + " байт");
    ConvertTextToHtml(state);
    state.editor.setText(state.DocumentText);
    if (state.settings.check2) {
        // The links start where the body of the page before stood: BodyStart is recorded
        // for this page only below.
        for (std::string_view prefix : kLinkPrefixes)
            MarkUpLinks(state.editor, prefix, state.BodyStart);
    }
    state.ui.setStatusText("Ожидание");
    state.BodyStart = FindBody(state.editor);
}

void ConvertDocumentTextCommand(ProgramState& state) {
    if (IsHtmlDocument(state)) {
        state.ui.showNotice(kAlreadyHtmlMessage);
        return;
    }
    TakeUndoSnapshot(state);
    ConvertTextToHtml(state);
}

}  // namespace vantorel
