// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/block_kinds.h"

#include <array>
#include <string>

#include "core/cp1251.h"

namespace vantorel {
namespace {

// Windows-1251 codes of the characters the rules look at.
constexpr unsigned char kEnDash = 0x96, kEmDash = 0x97, kEllipsis = 0x85;
constexpr unsigned char kRightGuillemet = 0xBB, kRightDoubleQuote = 0x94, kRightQuote = 0x92;
constexpr unsigned char kCapitalYo = 0xA8, kSmallYo = 0xB8;

// A scene break is a line of at least so many marks.
constexpr size_t kLeastSceneBreakMarks = 3;

// A heading begins with 10 or more spaces, as in the old e-texts.
constexpr size_t kHeadingIndent = 10;

unsigned char byteAt(std::string_view s, size_t i) { return static_cast<unsigned char>(s[i]); }

bool isBlank(unsigned char c) { return c == ' ' || c == '\t'; }
bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool isLetter(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c >= 0xC0 || c == kCapitalYo ||
           c == kSmallYo;
}
bool isClosing(unsigned char c) {
    return c == '"' || c == '\'' || c == ')' || c == ']' || c == '}' || c == kRightGuillemet ||
           c == kRightDoubleQuote || c == kRightQuote;
}
bool isPunctuation(unsigned char c) {
    return c == '.' || c == ',' || c == ';' || c == ':' || c == '!' || c == '?' || c == kEllipsis;
}
bool isDash(unsigned char c) { return c == '-' || c == kEnDash || c == kEmDash; }

// Whether t (trimmed) ends with punctuation, closing quotes and brackets after it passed over.
bool endsWithPunctuation(std::string_view t) {
    size_t end = t.size();
    while (end > 0 && isClosing(byteAt(t, end - 1))) --end;
    return end > 0 && isPunctuation(byteAt(t, end - 1));
}

// How many marks a line of only "*", "-", "=", "~" and blanks holds ("* * *" three); 0 for
// any other line.
size_t sceneBreakMarks(std::string_view t) {
    size_t marks = 0;
    for (const char c : t) {
        if (isBlank(static_cast<unsigned char>(c))) continue;
        if (c != '*' && c != '-' && c != '=' && c != '~') return 0;
        ++marks;
    }
    return marks;
}

bool isArabic(std::string_view w) {
    if (w.empty()) return false;
    for (const char c : w)
        if (!isDigit(static_cast<unsigned char>(c))) return false;
    return true;
}

// Capitals only: "mix" or "civil" is a word, not a number.
bool isRoman(std::string_view w) {
    if (w.empty()) return false;
    for (const char c : w)
        if (std::string_view("IVXLCDM").find(c) == std::string_view::npos) return false;
    return true;
}

// A number alone, Arabic or Roman, perhaps with a full stop after it: "3", "IV.".
bool isNumberAlone(std::string_view t) {
    if (!t.empty() && t.back() == '.') t.remove_suffix(1);
    return isArabic(t) || isRoman(t);
}

bool sameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldCase(byteAt(a, i)) != FoldCase(byteAt(b, i))) return false;
    return true;
}

bool startsWithLetters(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && sameLetters(s.substr(0, prefix.size()), prefix);
}

// Words kept in Windows-1251, made once from the UTF-8 of the source.
template <size_t N>
std::array<std::string, N> cp1251Words(const std::array<std::string_view, N>& utf8) {
    std::array<std::string, N> words;
    for (size_t i = 0; i < N; ++i) words[i] = Utf8ToCp1251(utf8[i]);
    return words;
}

const auto& divisionWords() {
    static const auto words = cp1251Words(
        std::array<std::string_view, 9>{"глава", "часть", "книга", "пролог", "эпилог",
                                        "предисловие", "послесловие", "введение", "заключение"});
    return words;
}

// An ordinal word is one of these stems with an adjective's ending: "первая", "третий".
const auto& ordinalStems() {
    static const auto words = cp1251Words(std::array<std::string_view, 27>{
        "перв",        "втор",        "трет",        "четвёрт",   "четверт",    "пят",
        "шест",        "седьм",       "восьм",       "девят",     "десят",      "одиннадцат",
        "двенадцат",   "тринадцат",   "четырнадцат", "пятнадцат", "шестнадцат", "семнадцат",
        "восемнадцат", "девятнадцат", "двадцат",     "тридцат",   "сороков",    "пятидесят",
        "сот",         "последн",     "нулев"});
    return words;
}
const auto& ordinalEndings() {
    static const auto words = cp1251Words(std::array<std::string_view, 11>{
        "ая", "ый", "ой", "ое", "ий", "ья", "ье", "ьи", "яя", "ее", "ей"});
    return words;
}
// The tens that come before an ordinal: "двадцать первая".
const auto& tens() {
    static const auto words = cp1251Words(
        std::array<std::string_view, 9>{"двадцать", "тридцать", "сорок", "пятьдесят", "шестьдесят",
                                        "семьдесят", "восемьдесят", "девяносто", "сто"});
    return words;
}

bool isOrdinal(std::string_view w) {
    for (const std::string& stem : ordinalStems()) {
        if (!startsWithLetters(w, stem)) continue;
        const std::string_view ending = w.substr(stem.size());
        for (const std::string& e : ordinalEndings())
            if (sameLetters(ending, e)) return true;
    }
    return false;
}

// The word (letters and digits) at the front of s.
std::string_view wordAt(std::string_view s) {
    size_t n = 0;
    while (n < s.size() && (isLetter(byteAt(s, n)) || isDigit(byteAt(s, n)))) ++n;
    return s.substr(0, n);
}

std::string_view afterBlanks(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isBlank(byteAt(s, i))) ++i;
    return s.substr(i);
}

// "Глава", "Часть первая", "Глава 3. Зима", "Эпилог.": a division word followed by nothing,
// by punctuation, or by a number or an ordinal word; never "Часть денег ушла".
bool namesDivision(std::string_view t) {
    const std::string_view first = wordAt(t);
    bool isDivision = false;
    for (const std::string& w : divisionWords()) isDivision = isDivision || sameLetters(first, w);
    if (!isDivision) return false;
    std::string_view rest = t.substr(first.size());
    if (rest.empty()) return true;
    if (!isBlank(byteAt(rest, 0))) return !isLetter(byteAt(rest, 0)) && !isDigit(byteAt(rest, 0));
    rest = afterBlanks(rest);
    if (rest.empty()) return true;
    if (!isLetter(byteAt(rest, 0)) && !isDigit(byteAt(rest, 0))) return true;  // "Глава — ..."
    const std::string_view number = wordAt(rest);
    if (isArabic(number) || isRoman(number) || isOrdinal(number)) return true;
    for (const std::string& w : tens())
        if (sameLetters(number, w)) return isOrdinal(wordAt(afterBlanks(rest.substr(w.size()))));
    return false;
}

}  // namespace

std::string_view TrimBlanks(std::string_view line) {
    size_t b = 0, e = line.size();
    while (b < e && isBlank(byteAt(line, b))) ++b;
    while (e > b && isBlank(byteAt(line, e - 1))) --e;
    return line.substr(b, e - b);
}

bool IsShortLine(std::string_view line) {
    const std::string_view t = TrimBlanks(line);
    return !t.empty() && t.size() <= kShortLineLength;
}

BlockKind KindOfOneLineBlock(std::string_view line) {
    const std::string_view t = TrimBlanks(line);
    // Fewer marks than a scene break takes ("*", "--") are text.
    const size_t marks = sceneBreakMarks(t);
    if (marks >= kLeastSceneBreakMarks) return BlockKind::SceneBreak;
    if (marks > 0 || t.empty()) return BlockKind::Paragraph;
    size_t spaces = 0;
    while (spaces < line.size() && line[spaces] == ' ') ++spaces;
    if (spaces >= kHeadingIndent) return BlockKind::Heading;
    if (t.size() > kShortLineLength) return BlockKind::Paragraph;
    if (!endsWithPunctuation(t) && !isDash(byteAt(t, 0))) return BlockKind::Heading;
    if (namesDivision(t) || isNumberAlone(t)) return BlockKind::Heading;
    return BlockKind::Paragraph;
}

}  // namespace vantorel
