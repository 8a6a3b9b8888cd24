// SPDX-License-Identifier: GPL-2.0-or-later
#include "markup/element_location.h"

#include <algorithm>

#include "core/editor.h"

namespace vantorel {
namespace {

char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Yes when text holds prefix at pos, ASCII letter case ignored.
bool startsWithAt(std::string_view text, Pos pos, std::string_view prefix) {
    if (pos < 0 || static_cast<size_t>(pos) + prefix.size() > text.size()) return false;
    for (size_t k = 0; k < prefix.size(); ++k)
        if (lowerAscii(text[static_cast<size_t>(pos) + k]) != lowerAscii(prefix[k])) return false;
    return true;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Yes when c, right after a "<", makes it the start of a tag.
bool opensTag(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' || c == '!' || c == '?';
}

// Yes when the text at pos opens a preformatted block: "<pre" followed by ">" or white space.
bool isPreTagAt(std::string_view text, Pos pos) {
    if (!startsWithAt(text, pos, "<pre")) return false;
    const auto next = static_cast<size_t>(pos) + 4;
    return next < text.size() && (text[next] == '>' || isSpace(text[next]));
}

bool isLevelDigitAt(std::string_view text, Pos pos) {
    return pos >= 0 && static_cast<size_t>(pos) < text.size() &&
           text[static_cast<size_t>(pos)] >= '1' && text[static_cast<size_t>(pos)] <= '6';
}

// The closing tag that ends the element opened at `open`, when it is the first closing tag
// of the kind after the opening one and starts no earlier than the cursor; otherwise the
// cursor is past the element's end and there is no element to take whole.
Pos closingTagOfElement(const Editor& editor, std::string_view name, Pos open, Pos cursor) {
    const Pos fromCursor = FindClosingTagAfter(editor, name, cursor);
    if (fromCursor < 0) return -1;
    const Pos first = FindClosingTagAfter(editor, name, open);
    return first == fromCursor ? fromCursor : -1;
}

// Yes when an element tag at open may be taken whole: it stands after the body tag before the
// cursor or, on a page with no body tag anywhere (typed by hand), anywhere but at the very
// first character. A cursor before a body tag that comes later is in the head.
bool opensInBody(const Editor& editor, Pos open, Pos cursor) {
    const Pos body = FindBodyBefore(editor, cursor);
    if (body >= 0) return open > body;
    return open > 0 && editor.find("<body", cursor, editor.textLength()) < 0;
}

Stretch toClosingOrEnd(const Editor& editor, Pos start, Pos closing) {
    const Pos end = closing < 0 ? editor.textLength() : closing;
    return {start, end - start};
}

}  // namespace

Pos FindBodyBefore(const Editor& editor, Pos cursor) { return editor.find("<body", 0, cursor); }

Pos FindLastTagBefore(const Editor& editor, std::string_view tag, Pos cursor) {
    const Pos b = FindBodyBefore(editor, cursor);
    // Without a body tag an occurrence at the very first character hides all the others.
    if (b < 0 && editor.find(tag, 0, std::min<Pos>(cursor, 0)) == 0) return -1;
    const Pos r = editor.findLast(tag, b + 1, cursor);
    return r < 0 ? b : r;
}

Pos FindClosingTagAfter(const Editor& editor, std::string_view name, Pos cursor) {
    std::string closing = "</";
    closing += name;
    return editor.find(closing, cursor, editor.textLength());
}

bool IsInsideTag(const TextPieces& text, Pos pos) {
    if (pos <= 0) return false;
    pos = std::min(pos, text.size());
    // Back from pos: a ">" first means outside; a "<" that opens a tag, inside.
    const Pos close = text.findLast(">", 0, pos - 1);
    for (Pos open = text.findLast("<", close + 1, pos - 1); open > close;
         open = text.findLast("<", close + 1, open - 1))
        if (open + 1 < text.size() && opensTag(text.at(open + 1))) return true;
    return false;
}

bool IsParagraphTagAt(std::string_view text, Pos pos) {
    if (!startsWithAt(text, pos, "<p")) return false;
    const auto next = static_cast<size_t>(pos) + 2;
    return next < text.size() && (text[next] == '>' || isSpace(text[next]));
}

bool IsHeadingTagAt(std::string_view text, Pos pos) {
    return startsWithAt(text, pos, "<h") && isLevelDigitAt(text, pos + 2);
}

std::optional<Stretch> ParagraphStretch(const Editor& editor, Pos cursor) {
    const Pos p = FindLastTagBefore(editor, "<p", cursor);
    if (p < 0) return std::nullopt;
    return toClosingOrEnd(editor, p, FindClosingTagAfter(editor, "p", cursor));
}

std::optional<Stretch> ParagraphWithClosingStretch(const Editor& editor, Pos cursor) {
    const Pos p = FindLastTagBefore(editor, "<p", cursor);
    if (!opensInBody(editor, p, cursor) || !IsParagraphTagAt(editor.textRange(p, 3), 0))
        return std::nullopt;
    const Pos e = closingTagOfElement(editor, "p", p, cursor);
    if (e < 0 || !editor.pieces().startsWithAt(e, "</p>")) return std::nullopt;
    return Stretch{p, e + 4 - p};
}

std::optional<Stretch> HeadingStretch(const Editor& editor, Pos cursor) {
    const Pos h = FindLastTagBefore(editor, "<h", cursor);
    if (h < 0) return std::nullopt;
    return toClosingOrEnd(editor, h, FindClosingTagAfter(editor, "h", cursor));
}

std::optional<Stretch> HeadingWithClosingStretch(const Editor& editor, Pos cursor) {
    const Pos h = FindLastTagBefore(editor, "<h", cursor);
    if (!opensInBody(editor, h, cursor) || !IsHeadingTagAt(editor.textRange(h, 3), 0))
        return std::nullopt;
    const Pos g = closingTagOfElement(editor, "h", h, cursor);
    // Closed at its own level: "<h3>" left open is not closed by the "</h2>" of the heading
    // after it.
    if (g < 0 || editor.charAt(g + 4) != '>' || editor.charAt(g + 3) != editor.charAt(h + 2))
        return std::nullopt;
    return Stretch{h, g + 5 - h};
}

std::optional<Stretch> JoinedParagraphsStretch(const Editor& editor, Pos cursor, Pos selectionEnd) {
    const Pos p = FindLastTagBefore(editor, "<p", cursor);
    if (p < 0 || selectionEnd < p) return std::nullopt;
    return toClosingOrEnd(editor, p, editor.find("</p>", selectionEnd, editor.textLength()));
}

std::optional<Stretch> StyleBlockStretch(const Editor& editor) {
    const Pos b = editor.find("<STYLE", 1, editor.textLength());
    const Pos d = editor.find("</STYLE>", 1, editor.textLength());
    if (b < 0 || d < 0 || d < b + kStyleOpeningTagLength) return std::nullopt;
    return Stretch{b + kStyleOpeningTagLength, d - (b + kStyleOpeningTagLength)};
}

bool CursorInHeading(const Editor& editor, Pos cursor) {
    if (FindBodyBefore(editor, cursor) < 0) return false;
    return FindLastTagBefore(editor, "<h", cursor) > FindLastTagBefore(editor, "<p", cursor);
}

Pos ElementHoldingCursor(const Editor& editor, Pos cursor) {
    constexpr Pos kLongestOpening = 5;  // "<pre" and the character after it
    // As FindLastTagBefore: never the very first character, never before the body tag.
    const Pos from = std::max<Pos>(FindBodyBefore(editor, cursor) + 1, 1);
    // Back from the cursor, tag by tag: the first element tag met opens the element, and a
    // closing tag met before it means the cursor stands after that element's end. A closing
    // tag that starts at the cursor itself is still ahead of it.
    for (Pos at = editor.findLast("<", from, cursor); at >= from;
         at = editor.findLast("<", from, at - 1)) {
        const std::string tag = editor.textRange(at, kLongestOpening);
        if (IsParagraphTagAt(tag, 0) || isPreTagAt(tag, 0) || IsHeadingTagAt(tag, 0)) return at;
        if (at < cursor && (startsWithAt(tag, 0, "</p") || startsWithAt(tag, 0, "</h"))) return -1;
    }
    return -1;
}

bool CursorInParagraph(const Editor& editor, Pos cursor) {
    const Pos p = FindLastTagBefore(editor, "<p", cursor);
    return p >= 0 && p == ElementHoldingCursor(editor, cursor) &&
           IsParagraphTagAt(editor.textRange(p, 3), 0);
}

}  // namespace vantorel
