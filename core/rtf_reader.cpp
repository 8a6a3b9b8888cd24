// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/rtf_reader.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <map>

#include "core/code_pages.h"
#include "core/cp1251.h"

namespace vantorel {
namespace {

// ---------------------------------------------------------------------------------------
// Helpers

int distance(int twips) { return std::clamp(twips, -kMaxRtfDistance, kMaxRtfDistance); }

// Plain ASCII ranges, so that a byte of 0x80 or above cannot prolong a control word, whatever the
// locale.
bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Destinations whose text is never shown. Those written with \* are skipped anyway; these
// are the ones older writers leave unmarked.
constexpr std::string_view kSkippedDestinations[] = {
    "annotation", "atnauthor",
    "atndate",    "atnid",
    "author",     "background",
    "bkmkend",    "bkmkstart",
    "buptim",     "colorschememapping",
    "comment",    "creatim",
    "datastore",  "do",
    "doccomm",    "docvar",
    "falt",       "fchars",
    "fldinst",    "footer",
    "footerf",    "footerl",
    "footerr",    "footnote",
    "formfield",  "ftncn",
    "ftnsep",     "ftnsepc",
    "generator",  "header",
    "headerf",    "headerl",
    "headerr",    "info",
    "keywords",   "latentstyles",
    "lchars",     "listoverridetable",
    "listtable",  "nonshppict",
    "object",     "operator",
    "panose",     "pgdsctbl",
    "pict",       "printim",
    "private",    "revtbl",
    "revtim",     "rsidtbl",
    "shp",        "shpinst",
    "stylesheet", "subject",
    "template",   "themedata",
    "title",      "txe",
    "userprops",  "xe",
    "xmlnstbl",
};

bool isSkippedDestination(std::string_view word) {
    // A linear search for the exact word; the list needs no particular order.
    return std::find(std::begin(kSkippedDestinations), std::end(kSkippedDestinations), word) !=
           std::end(kSkippedDestinations);
}

// Underline words: \ul and its dotted, double, wave... forms. \ulnone and \ulc are not.
bool isUnderlineWord(std::string_view word) {
    return word.size() >= 2 && word.substr(0, 2) == "ul" && word != "ulnone" && word != "ulc";
}

// Characters that RTF writes as control words.
char32_t namedCharacter(std::string_view word) {
    static const std::map<std::string_view, char32_t> kNamed = {
        {"emdash", 0x2014},  {"endash", 0x2013},    {"bullet", 0x2022},    {"lquote", 0x2018},
        {"rquote", 0x2019},  {"ldblquote", 0x201C}, {"rdblquote", 0x201D}, {"emspace", 0x2003},
        {"enspace", 0x2002}, {"qmspace", 0x2005},
    };
    // Zero means "no such word", which works because no entry stands for character 0; onWord
    // relies on it to fall through for unknown words.
    const auto it = kNamed.find(word);
    return it == kNamed.end() ? 0 : it->second;
}

// ---------------------------------------------------------------------------------------
// The reader

enum class Destination { Text, Skip, FontTable, ColorTable };

// What a group changes and its closing brace restores.
struct GroupState {
    // Its font and colour are not kept up to date here: onCharacter fills them in from font and
    // colorIndex below when a character is stored.
    RtfCharFormat format;
    int colorIndex = 0;
    bool hidden = false;
    // -1 until \deff or \f names one. Bytes are then decoded by the document's code page.
    int font = -1;
    int unicodeFallback = 1;  // \ucN
    RtfParagraphFormat paragraph;
    Destination destination = Destination::Text;
};

struct FontInfo {
    // -1 when the entry has no \fcharset. Zero cannot serve for that, being the ANSI charset.
    int charset = -1;
    int codePage = 0;  // \cpgN; 0 when absent
    RtfFont font;
    bool named = false;  // the ';' after the name has been read
};

// Bounds the memory a font entry can take when its closing ';' is missing.
constexpr size_t kMaxFontName = 256;

// Reads the input once from front to back. Control words change state_, braces save and restore
// it, and characters that survive the destination and the skip count are stored in paragraph_,
// which endParagraph moves to the document. Fonts, colours and the code page belong to the whole
// document and are thus kept outside GroupState.
class Reader {
public:
    explicit Reader(std::string_view in) : in_(in) {}

    // Good for one call per Reader, since the result is moved out. The handlers are entered with
    // pos_ already past the character that selected them. Raw line breaks are not text and do not
    // count as fallback characters.
    RtfDocument read() {
        while (pos_ < in_.size() && !ended_) {
            const char c = in_[pos_++];
            switch (c) {
                case '{':
                    openGroup();
                    break;
                case '}':
                    closeGroup();
                    break;
                case '\\':
                    readControl();
                    break;
                case '\r':
                case '\n':
                    break;
                default:
                    onByte(static_cast<unsigned char>(c));
                    break;
            }
        }
        // A last paragraph without \par keeps the format its text had: the closing brace
        // of the document has already given back the state of before it.
        if (!paragraph_.runs.empty()) doc_.paragraphs.push_back(std::move(paragraph_));
        for (auto& [number, info] : fonts_) doc_.fonts[number] = std::move(info.font);
        return std::move(doc_);
    }

private:
    // -- groups --

    void openGroup() {
        skipCount_ = 0;
        // Beyond the depth limit groups are counted, not stored, and their content is dropped. The
        // counter keeps the braces paired: the closing ones use it up before a stored state is
        // popped again.
        if (overflowDepth_ > 0 || stack_.size() >= static_cast<size_t>(kMaxRtfGroupDepth)) {
            ++overflowDepth_;
            return;
        }
        // The new group inherits state_ as it stands; the copy on the stack is what its closing
        // brace brings back.
        stack_.push_back(state_);
    }

    void closeGroup() {
        skipCount_ = 0;
        if (overflowDepth_ > 0) {
            --overflowDepth_;
            return;
        }
        // A brace that closes nothing, or the one that closes the outermost group, ends the
        // document: what follows is not part of it.
        if (stack_.empty()) {
            ended_ = true;
            return;
        }
        state_ = stack_.back();
        stack_.pop_back();
        if (stack_.empty()) ended_ = true;
    }

    // -- control words and symbols --

    void readControl() {
        if (pos_ >= in_.size()) return;
        if (!isLetter(in_[pos_])) {
            readSymbol(in_[pos_++]);
            return;
        }
        const size_t begin = pos_;
        while (pos_ < in_.size() && isLetter(in_[pos_])) ++pos_;
        // A word longer than any RTF word is read whole and ignored.
        const std::string_view word = in_.substr(begin, pos_ - begin);
        // The parameter of an overlong word is still read below, otherwise its digits would show
        // up as text.
        const bool known = word.size() <= 32;

        bool hasParam = false;
        long long param = 0;
        bool negative = false;
        // A '-' belongs to the word when a digit follows, as in \fi-360; otherwise it is left in
        // place and read as text.
        if (pos_ + 1 < in_.size() && in_[pos_] == '-' && isDigit(in_[pos_ + 1])) {
            negative = true;
            ++pos_;
        }
        while (pos_ < in_.size() && isDigit(in_[pos_])) {
            hasParam = true;
            // Digits stop counting once the value has reached INT_MAX, so it stays far below the
            // limit of long long however long the number is. The clamp after the loop brings it
            // into the range of int, also when negated.
            if (param < INT_MAX) param = param * 10 + (in_[pos_] - '0');
            ++pos_;
        }
        param = std::min<long long>(param, INT_MAX);
        if (negative) param = -param;
        // One blank ends the word and is part of it; a second one is text.
        if (pos_ < in_.size() && in_[pos_] == ' ') ++pos_;

        // Comes before the overflow test, because the binary bytes of a dropped group must be
        // jumped over too: a brace among them would upset the count.
        if (word == "bin") {
            // Binary data: its bytes are skipped whatever they are, braces included.
            const auto n = static_cast<size_t>(std::max<long long>(param, 0));
            // pos_ is at most the input's size, so the subtraction cannot wrap, and a length
            // larger than what is left stops at the end.
            pos_ += std::min(n, in_.size() - pos_);
            if (skipCount_ > 0) --skipCount_;
            return;
        }
        if (overflowDepth_ > 0) return;
        if (skipCount_ > 0) {  // a control word stands for one fallback character
            --skipCount_;
            return;
        }
        if (known) onWord(word, hasParam, static_cast<int>(param));
    }

    void readSymbol(char c) {
        // Stands before the overflow and skip tests because the two digits have to be consumed
        // either way. onByte makes those tests itself, so \'hh counts as one fallback character.
        if (c == '\'') {
            const int hi = pos_ < in_.size() ? hexValue(in_[pos_]) : -1;
            const int lo = hi >= 0 && pos_ + 1 < in_.size() ? hexValue(in_[pos_ + 1]) : -1;
            if (hi < 0 || lo < 0) {  // a truncated \'h: the digit there is dropped with it
                if (hi >= 0) ++pos_;
                return;
            }
            pos_ += 2;
            onByte(static_cast<unsigned char>(hi * 16 + lo));
            return;
        }
        if (overflowDepth_ > 0) return;
        if (skipCount_ > 0) {
            --skipCount_;
            return;
        }
        switch (c) {
            case '\\':
            case '{':
            case '}':
                onCharacter(static_cast<unsigned char>(c));
                break;
            case '~':
                onCharacter(0x00A0);
                break;
            case '_':
                onCharacter(0x2011);
                break;
            case '*':
                // Lasts until the group's closing brace. The word after \* cannot undo it, since
                // onWord leaves at Skip before it looks at destinations.
                state_.destination = Destination::Skip;
                break;
            case '\r':
            case '\n':
                // A backslash before a line break works as \par; for the pair CR LF the LF that
                // follows is dropped by read.
                if (state_.destination == Destination::Text) endParagraph();
                break;
            case '\t':
                onCharacter('\t');
                break;
            default:
                break;  // \- optional hyphen, \| \: and unknown symbols
        }
    }

    void onWord(std::string_view word, bool hasParam, int param) {
        // Switches such as \b are on when bare or non-zero and off with 0: \b and \b1 start bold,
        // \b0 ends it.
        const bool on = !hasParam || param != 0;

        // The words down to \deff are handled whatever the destination, since they concern
        // decoding or defaults for the whole document and may occur in a group whose text is not
        // shown.
        if (word == "u") {
            if (!hasParam) return;
            // The fallback characters that follow stand for the same character.
            onUnicode(param);
            skipCount_ = state_.unicodeFallback;
            return;
        }
        if (word == "uc") {
            state_.unicodeFallback = std::max(param, 0);
            return;
        }
        if (word == "ansicpg") {
            ansiCodePage_ = param;
            return;
        }
        if (word == "ansi") {
            ansiCodePage_ = kCodePage1252;
            return;
        }
        if (word == "mac" || word == "pc" || word == "pca") {
            ansiCodePage_ = word == "mac" ? 10000 : word == "pc" ? 437 : 850;
            return;
        }
        if (word == "deff") {
            defaultFont_ = param;
            // A font already chosen by \f is kept; \plain goes back to the default later.
            if (state_.font < 0) state_.font = param;
            return;
        }

        // The same word means different things by destination: \f1 selects a font in text but
        // numbers an entry in the font table.
        switch (state_.destination) {
            case Destination::Skip:
                return;
            case Destination::FontTable:
                onFontTableWord(word, param);
                return;
            case Destination::ColorTable:
                onColorTableWord(word, param);
                return;
            case Destination::Text:
                break;
        }

        if (word == "fonttbl") {
            state_.destination = Destination::FontTable;
        } else if (word == "colortbl") {
            state_.destination = Destination::ColorTable;
            // A second colour table replaces the first, and a half-read colour must not leak into
            // its first entry.
            colors_.clear();
            clearColor();
        } else if (isSkippedDestination(word)) {
            state_.destination = Destination::Skip;
        } else if (word == "par" || word == "row") {
            endParagraph();
        } else if (word == "page" || word == "sect") {
            // A break after finished text adds no empty paragraph, whereas a \par with nothing
            // before it does.
            if (!paragraph_.runs.empty()) endParagraph();
        } else if (word == "line") {
            onCharacter('\n');
        } else if (word == "tab" || word == "cell") {
            onCharacter('\t');
        } else if (word == "pard") {
            state_.paragraph = RtfParagraphFormat{};
        } else if (word == "plain") {
            state_.format = RtfCharFormat{};
            state_.colorIndex = 0;
            state_.hidden = false;
            state_.font = defaultFont_;
        } else if (word == "ql") {
            state_.paragraph.alignment = RtfAlignment::Left;
        } else if (word == "qc") {
            state_.paragraph.alignment = RtfAlignment::Center;
        } else if (word == "qr") {
            state_.paragraph.alignment = RtfAlignment::Right;
        } else if (word == "qj") {
            state_.paragraph.alignment = RtfAlignment::Justify;
        } else if (word == "li") {
            state_.paragraph.leftIndent = distance(param);
        } else if (word == "ri") {
            state_.paragraph.rightIndent = distance(param);
        } else if (word == "fi") {
            state_.paragraph.firstLineIndent = distance(param);
        } else if (word == "sb") {
            state_.paragraph.spaceBefore = std::max(distance(param), 0);
        } else if (word == "sa") {
            state_.paragraph.spaceAfter = std::max(distance(param), 0);
        } else if (word == "tx" || word == "tb") {
            // The limit keeps a paragraph that lists tab stops without end from growing, which
            // matters since its format is copied with each group.
            if (state_.paragraph.tabStops.size() < kMaxRtfTabStops)
                state_.paragraph.tabStops.push_back(std::clamp(param, 0, kMaxRtfDistance));
        } else if (word == "b") {
            state_.format.bold = on;
        } else if (word == "i") {
            state_.format.italic = on;
        } else if (word == "ulnone") {
            state_.format.underline = false;
        } else if (isUnderlineWord(word)) {
            state_.format.underline = on;
        } else if (word == "fs") {
            // In half points, so \fs28 is 14 pt. A missing, zero or negative size falls back to
            // 24, that is 12 pt.
            state_.format.halfPoints = param > 0 ? std::min(param, 3276) : 24;
        } else if (word == "cf") {
            // Stored unchecked; onCharacter tests it against the table.
            state_.colorIndex = param;
        } else if (word == "f") {
            state_.font = param;
        } else if (word == "v") {
            state_.hidden = on;
        } else if (const char32_t ch = namedCharacter(word)) {
            onCharacter(ch);
        }
    }

    void onFontTableWord(std::string_view word, int param) {
        if (word == "f") {
            // Kept in the reader and not in the group, so the words and name that follow find
            // their entry even across inner braces.
            tableFont_ = param;
        } else if (word == "fcharset") {
            fonts_[tableFont_].charset = param;
        } else if (word == "cpg") {
            fonts_[tableFont_].codePage = param;
        } else if (word == "fmodern" || (word == "fprq" && param == 1)) {
            fonts_[tableFont_].font.fixedPitch = true;
        } else if (isSkippedDestination(word)) {
            // An alternative name in \falt, for example, would otherwise be appended to the font's
            // own name.
            state_.destination = Destination::Skip;
        }
    }

    void onColorTableWord(std::string_view word, int param) {
        const int v = std::clamp(param, 0, 255);
        if (word == "red") {
            // The flag tells a black written as \red0\green0\blue0 from an entry with no
            // components at all, which has no colour of its own.
            red_ = v, colorGiven_ = true;
        } else if (word == "green") {
            green_ = v, colorGiven_ = true;
        } else if (word == "blue") {
            blue_ = v, colorGiven_ = true;
        }
    }

    void clearColor() { red_ = green_ = blue_ = 0, colorGiven_ = false; }

    // -- text --

    int codePageOfFont(int font) const {
        const auto it = fonts_.find(font);
        if (it == fonts_.end()) return ansiCodePage_;
        if (it->second.codePage > 0) return it->second.codePage;
        if (it->second.charset >= 0) return CodePageOfCharset(it->second.charset, ansiCodePage_);
        return ansiCodePage_;
    }

    // A text byte, raw or written as \'hh.
    void onByte(unsigned char byte) {
        if (overflowDepth_ > 0) return;
        if (skipCount_ > 0) {
            --skipCount_;
            return;
        }
        switch (state_.destination) {
            case Destination::Skip:
                return;
            case Destination::FontTable:
                onFontName(byte);
                return;
            case Destination::ColorTable:
                // The ';' closes an entry. For ";\red255\green0\blue0;" the first one stores no
                // colour at index 0 and the second stores 0xFF0000 at index 1, which \cf1 then
                // selects.
                if (byte == ';') {
                    if (colors_.size() < 65536)
                        colors_.push_back(colorGiven_ ? std::optional<std::uint32_t>(
                                                            (red_ << 16) | (green_ << 8) | blue_)
                                                      : std::nullopt);
                    clearColor();
                }
                return;
            case Destination::Text:
                break;
        }
        if (byte == '\t') {
            onCharacter('\t');
        } else if (byte >= 0x20) {
            // Control bytes other than the tab have been dropped by now. The byte is decoded with
            // the font in force, so 0xCF is П in a font of charset 204.
            onCharacter(SingleByteToUnicode(codePageOfFont(state_.font), byte));
        }
    }

    // The font table's text is the name of the font last numbered, ended by ';'.
    void onFontName(unsigned char byte) {
        if (tableFont_ < 0) return;
        FontInfo& info = fonts_[tableFont_];
        // Whatever follows the ';' is ignored, so an entry that is numbered again keeps its first
        // name.
        if (info.named) return;
        if (byte == ';') {
            info.named = true;
            while (!info.font.name.empty() && info.font.name.back() == ' ')
                info.font.name.pop_back();
            return;
        }
        if (byte < 0x20 || info.font.name.size() >= kMaxFontName) return;
        if (byte == ' ' && info.font.name.empty()) return;
        // Decoded by the entry's own charset, which therefore has to stand before the name, as in
        // \fcharset204 Arial.
        const char32_t ch = SingleByteToUnicode(codePageOfFont(tableFont_), byte);
        if (ch) AppendUtf8(info.font.name, ch);
    }

    void onUnicode(int value) {
        // \uN is a signed 16-bit number: negative values stand for the codes above 32767.
        if (value < 0) value += 65536;
        // Still negative means below -65536. Such values and those past the last Unicode code are
        // dropped before the cast to an unsigned type.
        if (value < 0 || value > 0x10FFFF) return;
        const auto ch = static_cast<char32_t>(value);
        if (ch >= 0xD800 && ch <= 0xDBFF) {
            // Half a character: it waits for the low half. Fallback characters in between are
            // skipped before they reach onCharacter, so they do not clear it.
            highSurrogate_ = ch;
            return;
        }
        if (ch >= 0xDC00 && ch <= 0xDFFF) {
            if (highSurrogate_)
                onCharacter(0x10000 + ((highSurrogate_ - 0xD800) << 10) + (ch - 0xDC00));
            highSurrogate_ = 0;
            return;
        }
        onCharacter(ch);
    }

    void onCharacter(char32_t ch) {
        // Another character has come instead of the low half, so the waiting one is given up.
        highSurrogate_ = 0;
        if (state_.destination != Destination::Text || state_.hidden || ch == 0) return;
        RtfCharFormat format = state_.format;
        format.font = state_.font;
        // An index outside the table leaves the colour unset. The lookup happens as text is
        // stored, so the table must have been read before the text that uses it.
        if (state_.colorIndex >= 0 && static_cast<size_t>(state_.colorIndex) < colors_.size())
            format.color = colors_[static_cast<size_t>(state_.colorIndex)];
        // Neighbouring characters of equal format share a run, so \b directly followed by \b0
        // splits nothing.
        if (paragraph_.runs.empty() || !(paragraph_.runs.back().format == format))
            paragraph_.runs.push_back(RtfRun{{}, format});
        AppendUtf8(paragraph_.runs.back().text, ch);
        // Keeps the format for a last paragraph that has no \par. The comparison spares copying
        // the tab stops for each character.
        if (!(paragraph_.format == state_.paragraph)) paragraph_.format = state_.paragraph;
    }

    // A paragraph takes the format in force where it ends, as RTF has it.
    void endParagraph() {
        paragraph_.format = state_.paragraph;
        doc_.paragraphs.push_back(std::move(paragraph_));
        // A moved-from object has no defined content, so the next paragraph starts from a fresh
        // one.
        paragraph_ = RtfParagraph{};
    }

    std::string_view in_;
    size_t pos_ = 0;
    bool ended_ = false;

    std::vector<GroupState> stack_;
    GroupState state_;
    int overflowDepth_ = 0;  // groups opened beyond the depth limit, not yet closed
    int skipCount_ = 0;      // fallback characters still to skip after \uN
    char32_t highSurrogate_ = 0;

    int ansiCodePage_ = kCodePage1252;
    int defaultFont_ = -1;
    std::map<int, FontInfo> fonts_;
    int tableFont_ = -1;
    std::vector<std::optional<std::uint32_t>> colors_;
    int red_ = 0, green_ = 0, blue_ = 0;
    bool colorGiven_ = false;

    RtfDocument doc_;
    RtfParagraph paragraph_;
};

}  // namespace

std::string RtfParagraph::text() const {
    std::string out;
    // Runs are split by format and not at words, so they are joined without a separator.
    for (const auto& run : runs) out += run.text;
    return out;
}

// The reader holds a view of the bytes, which is enough because it finishes within this
// expression.
RtfDocument ReadRtf(std::string_view bytes) { return Reader(bytes).read(); }

int CodePageOfCharset(int charset, int ansiCodePage) {
    switch (charset) {
        case 0:  // ANSI: the document's own code page
        case 1:  // default
            return ansiCodePage;
        case 2:
            return kCodePage1252;  // Symbol: its bullets read best as Western characters
        case 204:
            return kCodePage1251;
        case 255:
            return kCodePage866;  // OEM: the DOS code page of Russian systems
        case 238:
            return 1250;
        case 161:
            return 1253;
        case 162:
            return 1254;
        case 177:
            return 1255;
        case 178:
            return 1256;
        case 186:
            return 1257;
        case 163:
            return 1258;
        case 222:
            return 874;
        default:
            // A charset without a code page here; 0 is also what FontInfo uses for an absent one.
            return 0;
    }
}

}  // namespace vantorel
