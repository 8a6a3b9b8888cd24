// SPDX-License-Identifier: GPL-2.0-or-later
// The markup commands over thousands of generated pages: pages the engine makes from texts
// holding "<", ">", "&" and quotes, then edited by hand (upper-case and bare tags, spans,
// missing closing tags, a head typed into), and random markup commands at random cursors and
// selections with clean and dirty answers, through the shared command driver. After each
// command the observer checks what the command may change and how:
//  - a command that refuses (a notice, or nothing changed) leaves the page byte for byte;
//  - outside the element it targets, and the attribute or style block it owns, no byte
//    changes, and the text between the tags changes only by what the command puts in;
//  - no paragraph, span, heading, structure, picture or link command writes before the body
//    tag, and none writes into the middle of another tag;
//  - the value a command writes into an attribute reads back, once the attribute text is
//    decoded, as the declaration or address the command was asked for.
// The page is read here by an independent reader of tags and attributes, as a browser reads
// them, not by the engines' own locators (which only mark the element a command targets).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "commands/program_state.h"
#include "convert/page_template.h"
#include "convert/text_to_html.h"
#include "core/cp1251.h"
#include "core/text_buffer.h"
#include "markup/element_location.h"
#include "tests/support/command_driver.h"
#include "tests/support/test_support.h"

namespace vantorel::test {
namespace {

// ---------------------------------------------------------------------------------------
// Reading a page: tags and text, attributes and declarations.

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = lower(c);
    return out;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

bool opensTag(std::string_view text, size_t i) {
    if (i + 1 >= text.size() || text[i] != '<') return false;
    const char c = text[i + 1];
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '/' || c == '!' || c == '?';
}

struct Token {
    size_t start = 0, end = 0;
    bool tag = false;
    bool closed = true;  // a tag that has its ">"
};

// The page as tags (from a "<" that opens one to the first ">" after it, or to the end of the
// text) and the text between them.
std::vector<Token> tokens(std::string_view text) {
    std::vector<Token> out;
    size_t i = 0;
    while (i < text.size()) {
        if (opensTag(text, i)) {
            const size_t g = text.find('>', i + 1);
            const bool closed = g != std::string_view::npos;
            const size_t end = closed ? g + 1 : text.size();
            out.push_back({i, end, true, closed});
            i = end;
        } else {
            size_t j = i + 1;
            while (j < text.size() && !opensTag(text, j)) ++j;
            out.push_back({i, j, false, true});
            i = j;
        }
    }
    return out;
}

std::string_view tokenText(std::string_view text, const Token& t) {
    return text.substr(t.start, t.end - t.start);
}

// The text between the tags, all of it.
std::string textOutsideTags(std::string_view text) {
    std::string out;
    for (const Token& t : tokens(text))
        if (!t.tag) out += tokenText(text, t);
    return out;
}

bool insideTag(std::string_view text, size_t pos) {
    for (const Token& t : tokens(text))
        if (t.tag && t.start < pos && (pos < t.end || (!t.closed && pos == t.end))) return true;
    return false;
}

// A tag's name, lower case, with its "<" ("<p", "</p", "<h2").
std::string tagName(std::string_view tag) {
    size_t i = 1;
    while (i < tag.size() && !isBlank(tag[i]) && tag[i] != '>') ++i;
    return lowered(tag.substr(0, i));
}

struct Attribute {
    std::string name;   // lower case
    std::string value;  // as it stands, quotes taken off
    size_t start = 0;   // where the name starts
    size_t end = 0;     // just after the value and its closing quote
};

// The attributes of a tag, read as a browser reads them.
std::vector<Attribute> attributes(std::string_view tag) {
    std::vector<Attribute> out;
    const size_t end = !tag.empty() && tag.back() == '>' ? tag.size() - 1 : tag.size();
    size_t i = 1;
    while (i < end && !isBlank(tag[i]) && tag[i] != '/') ++i;
    for (;;) {
        while (i < end && (isBlank(tag[i]) || tag[i] == '/')) ++i;
        if (i >= end) return out;
        Attribute a;
        a.start = i;
        const size_t nameStart = i;
        ++i;
        while (i < end && !isBlank(tag[i]) && tag[i] != '/' && tag[i] != '=') ++i;
        a.name = lowered(tag.substr(nameStart, i - nameStart));
        size_t j = i;
        while (j < end && isBlank(tag[j])) ++j;
        if (j < end && tag[j] == '=') {
            ++j;
            while (j < end && isBlank(tag[j])) ++j;
            if (j < end && (tag[j] == '"' || tag[j] == '\'')) {
                const size_t close = tag.find(tag[j], j + 1);
                const size_t valueEnd =
                    close == std::string_view::npos || close > end ? end : close;
                a.value = tag.substr(j + 1, valueEnd - j - 1);
                i = std::min(valueEnd + 1, end);
            } else {
                const size_t valueStart = j;
                while (j < end && !isBlank(tag[j])) ++j;
                a.value = tag.substr(valueStart, j - valueStart);
                i = j;
            }
        }
        a.end = i;
        out.push_back(a);
    }
}

const Attribute* findAttribute(const std::vector<Attribute>& list, std::string_view name) {
    for (const Attribute& a : list)
        if (a.name == name) return &a;
    return nullptr;
}

// The tag with one attribute taken out: what must stay when only that attribute is written.
std::string withoutAttribute(std::string_view tag, const Attribute* a) {
    if (!a) return std::string(tag);
    return std::string(tag.substr(0, a->start)) + std::string(tag.substr(a->end));
}

// Attribute text decoded: the five references the commands write.
std::string decoded(std::string_view s) {
    static constexpr std::pair<std::string_view, char> refs[] = {
        {"&amp;", '&'}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&#39;", '\''}};
    std::string out;
    for (size_t i = 0; i < s.size();) {
        bool matched = false;
        for (const auto& [ref, c] : refs)
            if (s.substr(i, ref.size()) == ref) {
                out += c;
                i += ref.size();
                matched = true;
                break;
            }
        if (!matched) out += s[i++];
    }
    return out;
}

// What a declarations list must read after property (with its colon) is set to value: the
// first declaration of that property (name case ignored, at a declaration's start) gets the
// value, or the declaration goes first, followed by ";".
std::string listWithDeclaration(const std::string& list, std::string_view property,
                                std::string_view value) {
    const std::string name = lowered(property.substr(0, property.size() - 1));
    size_t start = 0;
    for (;;) {
        size_t at = start;
        while (at < list.size() && isBlank(list[at])) ++at;
        size_t end = list.find(';', at);
        if (end == std::string::npos) end = list.size();
        std::string declaration = lowered(list.substr(at, end - at));
        const size_t colon = declaration.find(':');
        if (colon != std::string::npos) {
            std::string n = declaration.substr(0, colon);
            while (!n.empty() && isBlank(n.back())) n.pop_back();
            if (n == name)
                return list.substr(0, at) + std::string(property) + std::string(value) +
                       list.substr(end);
        }
        if (end >= list.size()) break;
        start = end + 1;
    }
    return std::string(property) + std::string(value) + ";" + list;
}

struct BodyTag {
    size_t start = std::string::npos;  // the first "<body" (case ignored)
    size_t end = 0;                    // just after its ">", or the end of the text
};

BodyTag bodyTag(std::string_view text) {
    BodyTag b;
    const std::string low = lowered(text);
    b.start = low.find("<body");
    if (b.start == std::string::npos) return b;
    const size_t g = text.find('>', b.start);
    b.end = g == std::string_view::npos ? text.size() : g + 1;
    return b;
}

// ---------------------------------------------------------------------------------------
// Pages.

const std::vector<std::string>& textPieces() {
    static const std::vector<std::string> p = [] {
        std::vector<std::string> v;
        for (const char* s : {"Глава",
                              "первая",
                              "абзац",
                              "текст",
                              "Москва",
                              "ёлка",
                              "ЗАГОЛОВОК",
                              "и",
                              "в",
                              "Hello",
                              "world",
                              "< ",
                              ">",
                              "&",
                              "&amp;",
                              "\"",
                              "'",
                              "«речь»",
                              "1 < 2",
                              "a<2",
                              "x > y",
                              "<b>",
                              "</b>",
                              "<i>жирный</i>",
                              "color:red",
                              "style=",
                              "http://a.ru/?a=1&b=2",
                              "user@example.ru",
                              ";",
                              ":",
                              "—",
                              "12"})
            v.push_back(W(s));
        return v;
    }();
    return p;
}

// A text's "<" stays in the engine's page as it is, and a "<" followed by a letter opens a tag
// there that runs to the next ">", swallowing the tag after it: such a page is broken before
// any command runs, so the texts' "<" are followed by a blank or a digit.
std::string randomText(std::mt19937& rng) {
    static const std::string breaks[] = {"\r\n", "\r\n\r\n", "\r\n   ", "\r\n\r\n\r\n"};
    std::string text;
    const int pieces = static_cast<int>(rng() % 90);
    for (int i = 0; i < pieces; ++i) {
        switch (rng() % 6) {
            case 0:
                text += breaks[rng() % std::size(breaks)];
                break;
            case 1:
                text += ' ';
                [[fallthrough]];
            default:
                text += textPieces()[rng() % textPieces().size()];
                text += rng() % 3 ? " " : "";
                break;
        }
    }
    return text;
}

// Replaces some occurrences of from, each with about one chance in oneIn, by one of the
// replacements.
void replaceSome(std::string& s, std::string_view from, const std::vector<std::string>& to,
                 std::mt19937& rng, unsigned oneIn) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + 1)) {
        if (rng() % oneIn) continue;
        const std::string& r = to[rng() % to.size()];
        s.replace(at, from.size(), r);
        at += r.size() - 1;
    }
}

// A place between two tokens of the body (after the body tag), or npos.
size_t placeInBody(const std::string& s, std::mt19937& rng) {
    const BodyTag b = bodyTag(s);
    std::vector<size_t> places;
    for (const Token& t : tokens(s))
        if (t.start >= b.end && b.start != std::string::npos) places.push_back(t.start);
    if (places.empty()) return std::string::npos;
    return places[rng() % places.size()];
}

// The page as a user leaves it after editing by hand, and where its body tag stood before the
// head was edited (the BodyStart a conversion recorded).
struct HandPage {
    std::string text;
    Pos recordedBody = -1;
};

HandPage handEditedPage(std::mt19937& rng) {
    ConversionSettings s = DefaultSettings();
    s.check2 = rng() % 2;
    s.pre = rng() % 6 == 0;
    s.check4 = rng() % 2;
    s.check5 = rng() % 2;
    std::string page;
    if (!TextToHtmlPage(randomText(rng), s, BuildPageTemplate(), page)) page = "x<p>a</p>";

    // The body.
    replaceSome(page, "<p>",
                {"<P>", "<p style=\"color:red\">", "<p style=\"background-color:#eee\">",
                 "<p style='font-size:8pt'>", "<p style=font-size:8pt>", "<p class=x>",
                 "<p title=\"color:red\" style=\"a:1\">",
                 "<p STYLE=\"COLOR:blue; font-family:&quot;A B&quot;\">", "<p\r\nstyle=\"x:1\">",
                 "<p align=center>", "<h2>", "<H3 style=\"color:red\">", "<h1 class=x>", "<pre>"},
                rng, 3);
    replaceSome(page, "</p>", {"</P>", "", "</h2>", "</pre>", "</p>\r\n<hr>"}, rng, 5);
    for (int i = static_cast<int>(rng() % 5); i > 0; --i) {
        static const std::string inserts[] = {"<span style=\"color:red\">",
                                              "</span>",
                                              "<b>",
                                              "</b>",
                                              "<br>",
                                              "<a href=\"x.htm\">x</a>",
                                              "<p>",
                                              "</p>",
                                              "<h2>",
                                              "</h2>",
                                              "< ",
                                              ">",
                                              "&",
                                              "<p style=\"margin-left:3pt\">",
                                              "<!-- note -->",
                                              "<span>",
                                              "<SPAN STYLE=\"x:1\">"};
        const size_t at = placeInBody(page, rng);
        if (at != std::string::npos) page.insert(at, inserts[rng() % std::size(inserts)]);
    }
    const std::string low = lowered(page);
    switch (rng() % 5) {  // the body tag
        case 0:
            replaceSome(page, "<body", {"<BODY"}, rng, 1);
            break;
        case 1:
            replaceSome(page, "bgcolor=\"#e0e0e0\"",
                        {"bgcolor='#fff' text=x", "BGCOLOR=#fff", "text=\"bgcolor\"", ""}, rng, 1);
            break;
        default:
            break;
    }

    HandPage hand;
    hand.recordedBody = static_cast<Pos>(bodyTag(page).start);
    if (hand.recordedBody == static_cast<Pos>(std::string::npos)) hand.recordedBody = -1;
    // The head.
    const size_t title = lowered(page).find("</title>");
    switch (rng() % 6) {
        case 0:
            if (title != std::string::npos) {
                static const std::string heads[] = {
                    "<META NAME=\"keywords\" CONTENT=\"глава, абзац, текст, страница\">",
                    "<!-- черновик -->",
                    "<p>Черновик</p>",
                    "<param name=x>",
                    "<h1>Черновик</h1>",
                    "<p class=x>Черно",
                    "<META NAME=\"x\" CONTENT=\"<p>\">"};
                page.insert(title + 8, W(heads[rng() % std::size(heads)]));
            }
            break;
        case 1: {  // a page typed by hand: the body tag first
            const BodyTag b = bodyTag(page);
            if (b.start != std::string::npos) page.erase(0, b.start);
            break;
        }
        default:
            break;
    }
    hand.text = page;
    return hand;
}

// ---------------------------------------------------------------------------------------
// The commands and what each one may write.

enum class Family {
    PageStyle,
    Paragraph,
    Span,
    Heading,
    HeadingLevel,
    ToParagraph,
    Join,
    Split,
    Link,
    Background,
    Picture,
    Other
};

struct Step {
    Family family = Family::Other;
    std::vector<std::string> captions;
    std::string value;  // the first prompt answer (UTF-8), "" when none was queued
    std::string color;  // the first colour answer
};

std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t at = path.find(" > "); at != std::string::npos; at = path.find(" > ", start)) {
        out.push_back(path.substr(start, at - start));
        start = at + 3;
    }
    out.push_back(path.substr(start));
    return out;
}

// What the link of a "Вставка > Ссылка" item goes to: the selected address, with "mailto:" or
// "http://" before it when the item's scheme is not written ("www." for the web).
std::string linkTarget(std::string_view item, const std::string& selected) {
    const auto startsFolded = [&](std::string_view prefix) {
        return selected.size() >= prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), selected.begin(), [](char p, char c) {
                   return FoldCase(static_cast<unsigned char>(c)) == static_cast<unsigned char>(p);
               });
    };
    if (item == "E-mail адрес" && !startsFolded("mailto:")) return "mailto:" + selected;
    if (item == "HTTP и FTP адрес" && startsFolded("www.")) return "http://" + selected;
    return selected;
}

Family familyOf(const std::vector<std::string>& c) {
    const std::string& top = c[0];
    if (top == "Весь текст") return Family::PageStyle;
    if (top == "Абзац") return Family::Paragraph;
    if (top == "Выделенный текст")
        return c.size() > 1 && c[1] == "Авторский формат" ? Family::Join : Family::Span;
    if (top == "Заголовки") {
        if (c[1] == "Преобразовать абзац в заголовок") return Family::HeadingLevel;
        if (c[1] == "Преобразовать заголовок в абзац") return Family::ToParagraph;
        return Family::Heading;
    }
    if (top == "Объединить абзацы") return Family::Join;
    if (top == "Разъединить абзацы") return Family::Split;
    if (top == "Вставка" && c.size() > 1) {
        if (c[1] == "Ссылка") return Family::Link;
        if (c[1] == "Заголовок") return Family::HeadingLevel;
        if (c[1] == "Фон" && c.back() != "Рисунок фона") return Family::Background;
        if (c[1] == "Рисунок") return Family::Picture;
    }
    return Family::Other;
}

// The declaration a paragraph, span or heading item writes: its property, and its value
// when the item's caption or answer tells it (Windows-1251).
struct Declaration {
    std::string property;
    std::optional<std::string> value;
};

std::optional<Declaration> declarationOf(const Step& s) {
    const std::vector<std::string>& c = s.captions;
    if (c.size() < 3) return std::nullopt;
    const std::string& menu = c[1];
    const std::string& item = c[2];
    const bool other = item == "Другой" || item == "Другое";
    const std::string typed = W(s.value);
    if (menu == "Размер шрифта" || menu == "Изменить размер шрифта")
        return Declaration{"font-size:", other ? typed + "pt" : item};
    if (menu == "Имя шрифта" || menu == "Изменить имя шрифта") {
        if (other) return Declaration{"font-family:", typed};
        return Declaration{"font-family:",
                           item.find(' ') == std::string::npos ? item : "'" + item + "'"};
    }
    if (menu == "Цвет шрифта" || menu == "Изменить цвет шрифта")
        return Declaration{"color:", other ? std::optional<std::string>(W(s.color)) : std::nullopt};
    if (menu == "Выравнивание") return Declaration{"text-align:", std::nullopt};
    if (menu == "Стиль шрифта" || menu == "Изменить стиль шрифта") {
        if (item == "Утолщенный") return Declaration{"font-weight:", "bold"};
        if (item == "Курсив") return Declaration{"font-style:", "italic"};
        if (item == "Обычный") return Declaration{"font-style:", "normal"};
        if (item == "Подчеркнутый") return Declaration{"text-decoration:", "underline"};
        if (item == "Надчеркнутый") return Declaration{"text-decoration:", "overline"};
    }
    if (menu == "Отступы") {
        const char* property = item == "Начала абзаца"            ? "text-indent:"
                               : item == "От левого края"         ? "margin-left:"
                               : item == "От правого края"        ? "margin-right:"
                               : item == "Междустрочный интервал" ? "line-height:"
                                                                  : nullptr;
        if (property) return Declaration{property, typed + "pt"};
    }
    return std::nullopt;
}

// Checks that newTag is oldTag with the declaration written into its style attribute: one
// whole tag of the same name whose other attributes are kept byte for byte; a tag that had no
// style attribute gets one holding just the declaration. Returns what is wrong, or "".
std::string checkRestyledTag(std::string_view oldTag, std::string_view newTag,
                             const Declaration& d) {
    if (tokens(newTag).size() != 1 || !tokens(newTag)[0].tag || !tokens(newTag)[0].closed)
        return "the tag is no longer one whole tag";
    if (tagName(newTag) != tagName(oldTag)) return "the tag's name changed";
    const std::vector<Attribute> oldAttributes = attributes(oldTag);
    const std::vector<Attribute> newAttributes = attributes(newTag);
    const Attribute* oldStyle = findAttribute(oldAttributes, "style");
    const Attribute* newStyle = findAttribute(newAttributes, "style");
    if (!newStyle) return "no style attribute";
    const std::string list = decoded(newStyle->value);
    if (!oldStyle) {
        if (newAttributes.size() != 1) return "attributes besides the new style attribute";
        if (list.rfind(d.property, 0) != 0) return "the style attribute holds another property";
        if (d.value && list != d.property + *d.value) return "the value is not the one asked for";
        return "";
    }
    if (withoutAttribute(newTag, newStyle) != withoutAttribute(oldTag, oldStyle))
        return "text outside the style attribute changed";
    if (d.value) {
        const std::string expected =
            listWithDeclaration(decoded(oldStyle->value), d.property, *d.value);
        if (list != expected)
            return "the declarations read \"" + list + "\", not \"" + expected + "\"";
    }
    return "";
}

// ---------------------------------------------------------------------------------------
// The observer.

std::string shown(std::string_view cp1251) { return ShowDocumentText(cp1251, 4000); }

class MarkupChecks final : public CommandRunObserver {
public:
    explicit MarkupChecks(unsigned seed) : rng_(seed) {}

    std::vector<std::string> faults;
    std::size_t checked = 0, changed = 0, refused = 0;
    std::size_t changedBy[static_cast<size_t>(Family::Other) + 1] = {};

    void started(CommandRun& run) override {
        const HandPage page = handEditedPage(rng_);
        run.editor.setText(page.text);
        // As recorded by the conversion, before the head was edited; or not at all.
        run.state.BodyStart = rng_() % 4 ? page.recordedBody : 0;
        reproducer_ = "page: " + shown(page.text) + "\nBodyStart " +
                      std::to_string(run.state.BodyStart) + "\n";
    }

    void beforeCommand(CommandRun& run, const CommandStep& step) override {
        // Dirty colour answers besides the dialog's codes.
        static const std::string dirty[] = {"#1\"><b>", "red&blue", "'x'", "#FFF; x:1", "<",
                                            ">",        "\"",       "",    "#12AB34"};
        if (!run.ui.colors.empty() && rng_() % 3 == 0) run.ui.colors.front() = dirty[rng_() % 9];
        step_ = Step{};
        step_.captions = split(step.command->path);
        step_.family = familyOf(step_.captions);
        if (!run.ui.values.empty()) step_.value = run.ui.values.front();
        if (!run.ui.colors.empty()) step_.color = run.ui.colors.front();
        noticesBefore_ = run.ui.notices.size();
        reproducer_ += "#" + std::to_string(step.number) + " " + step.command->path + " | cursor " +
                       std::to_string(step.selectionStart) + " selection " +
                       std::to_string(step.selectionLength) + " | value \"" + step_.value +
                       "\" | color \"" + step_.color + "\"\n";
    }

    void afterCommand(CommandRun& run, const CommandStep& step) override {
        ++checked;
        const std::string& before = step.textBefore;
        const std::string after(run.editor.textView());
        const bool notice = run.ui.notices.size() > noticesBefore_;
        std::string fault;
        if (after == before) {
            ++refused;
        } else if (notice) {
            fault = "a notice was shown, yet the page changed";
        } else {
            ++changed;
            ++changedBy[static_cast<size_t>(step_.family)];
            fault = check(before, after, step);
        }
        if (!fault.empty() && faults.size() < 5)
            faults.push_back(step.command->path + ": " + fault + "\n" + reproducer_ +
                             "before: " + shown(before) + "\nafter:  " + shown(after));
    }

private:
    std::string check(const std::string& before, const std::string& after,
                      const CommandStep& step) {
        const Pos cursor = step.selectionStart;
        const Pos length = step.selectionLength;
        const auto s = static_cast<size_t>(cursor);
        const auto n = static_cast<size_t>(length);
        const BodyTag body = bodyTag(before);
        const bool hasBody = body.start != std::string::npos;
        const auto pastBody = [&](size_t at) { return !hasBody || at >= body.end; };
        // Tags come, go or change; the text between them stays (but in the style block, and
        // for a picture's block, which brings its own line break).
        if (step_.family != Family::PageStyle && step_.family != Family::Picture &&
            textOutsideTags(before) != textOutsideTags(after))
            return "the text between the tags changed";
        switch (step_.family) {
            case Family::Split: {
                if (after != before.substr(0, s) + "</p><p>" + before.substr(s))
                    return "not \"</p><p>\" put in at the cursor";
                if (insideTag(before, s)) return "written inside a tag";
                if (!pastBody(s)) return "written before the body";
                return "";
            }
            case Family::Span:
            case Family::Link: {
                const std::string selected = before.substr(s, n);
                if (after.substr(0, s) != before.substr(0, s) ||
                    !after.ends_with(before.substr(s + n)))
                    return "changed outside the selection";
                const std::string middle = after.substr(s, after.size() - before.size() + n);
                if (insideTag(before, s) || insideTag(before, s + n)) return "cut a tag";
                if (!pastBody(s)) return "written before the body";
                if (step_.family == Family::Link) {
                    if (selected.find_first_of("<>") != std::string::npos) return "a link of tags";
                    const std::string closeTag = "</a>";
                    if (!middle.ends_with(selected + closeTag))
                        return "the link's text is not the selection";
                    const std::string tag = middle.substr(0, middle.size() - selected.size() - 4);
                    if (tokens(tag).size() != 1 || tagName(tag) != "<a")
                        return "no one whole <a> tag";
                    const std::vector<Attribute> a = attributes(tag);
                    if (a.size() != 1 || a[0].name != "href" ||
                        decoded(a[0].value) != linkTarget(step_.captions.back(), selected))
                        return "the href is not the selected address";
                    return "";
                }
                if (!middle.ends_with(selected + "</span>"))
                    return "the span does not hold the selection";
                const std::string tag = middle.substr(0, middle.size() - selected.size() - 7);
                if (tokens(tag).size() != 1 || tagName(tag) != "<span")
                    return "no one whole <span> tag";
                if (selected.find("</p") != std::string::npos)
                    return "the span runs out of its paragraph";
                if (const std::optional<Declaration> d = declarationOf(step_))
                    if (const std::string f = checkRestyledTag("<span>", tag, *d); !f.empty())
                        return "the span: " + f;
                return "";
            }
            case Family::Paragraph:
            case Family::Heading:
                return checkRestyled(before, after, cursor, body);
            case Family::HeadingLevel:
            case Family::ToParagraph:
                return checkNewElement(before, after, cursor, body);
            case Family::Join:
                return checkJoin(before, after, body);
            case Family::Background:
                return checkBackground(before, after);
            case Family::PageStyle:
                return checkPageStyle(before, after);
            case Family::Picture:
                return checkPicture(before, after, body);
            case Family::Other:
                return "";
        }
        return "";
    }

    // Paragraph and heading styles: the same tags and texts, only the element's opening tags
    // rewritten, each with the declaration in its style attribute.
    std::string checkRestyled(const std::string& before, const std::string& after, Pos cursor,
                              const BodyTag& body) {
        TextBuffer page(before);
        const bool heading = step_.family == Family::Heading;
        const std::optional<Stretch> target =
            heading ? HeadingStretch(page, cursor) : ParagraphStretch(page, cursor);
        if (!target) return "changed with no element at the cursor";
        const std::vector<Token> a = tokens(before), b = tokens(after);
        if (a.size() != b.size()) return "tags came or went";
        const std::optional<Declaration> d = declarationOf(step_);
        for (size_t i = 0; i < a.size(); ++i) {
            const std::string_view x = tokenText(before, a[i]), y = tokenText(after, b[i]);
            if (x == y) continue;
            if (!a[i].tag) return "the text between the tags changed";
            if (a[i].start < static_cast<size_t>(target->start) ||
                a[i].end > static_cast<size_t>(target->end()))
                return "a tag outside the element changed";
            if (a[i].start < body.end) return "written before the body";
            if (heading && a[i].start != static_cast<size_t>(target->start))
                return "a tag other than the heading's own changed";
            if (!heading && !(tagName(x) == "<p")) return "a tag other than a paragraph's changed";
            if (d)
                if (const std::string f = checkRestyledTag(x, y, *d); !f.empty()) return f;
        }
        return "";
    }

    // A paragraph made a heading or back: one element's opening and closing tags replaced by
    // the new ones, every text kept.
    std::string checkNewElement(const std::string& before, const std::string& after, Pos cursor,
                                const BodyTag& body) {
        const std::vector<Token> a = tokens(before), b = tokens(after);
        if (a.size() != b.size()) return "tags came or went";
        std::vector<size_t> changedTags;
        for (size_t i = 0; i < a.size(); ++i) {
            if (tokenText(before, a[i]) == tokenText(after, b[i])) continue;
            if (!a[i].tag) return "the text between the tags changed";
            changedTags.push_back(i);
        }
        if (changedTags.empty() || changedTags.size() > 2) return "not one element's tags changed";
        const size_t openAt = changedTags[0];
        const Token& open = a[openAt];
        const std::string oldOpen = tagName(tokenText(before, open));
        // Its closing tag: the first closing tag of its name after it (a heading made one of its
        // own level keeps it).
        size_t closeAt = openAt + 1;
        while (closeAt < a.size() && !(a[closeAt].tag && tagName(tokenText(before, a[closeAt])) ==
                                                             "</" + oldOpen.substr(1)))
            ++closeAt;
        if (closeAt == a.size()) return "the element has no closing tag";
        if (changedTags.size() == 2 && changedTags[1] != closeAt)
            return "a tag other than the element's own changed";
        const Token& close = a[closeAt];
        if (open.start < body.end) return "written before the body";
        if (open.start > static_cast<size_t>(cursor) || close.start < static_cast<size_t>(cursor))
            return "the element does not hold the cursor";
        const std::string newOpen(tokenText(after, b[openAt]));
        const std::string newClose(tokenText(after, b[closeAt]));
        std::string level = "p";
        if (step_.family == Family::HeadingLevel) level = "h" + step_.captions.back().substr(1);
        if (newOpen != "<" + level + ">" || newClose != "</" + level + ">")
            return "the new tags are " + newOpen + " " + newClose;
        const bool element = oldOpen == "<p" || (oldOpen.size() == 3 && oldOpen[1] == 'h' &&
                                                 oldOpen[2] >= '1' && oldOpen[2] <= '6');
        if (!element) return "the old element was " + oldOpen;
        return "";
    }

    // Joined paragraphs: only paragraph and preformatted tags come, go or change, after the
    // body tag; everything else, text and other tags, stays in its order.
    std::string checkJoin(const std::string& before, const std::string& after,
                          const BodyTag& body) {
        const auto rest = [](const std::string& text) {
            std::vector<std::pair<bool, std::string>> kept;  // tag?, text
            for (const Token& t : tokens(text)) {
                const std::string_view x = tokenText(text, t);
                const std::string name = t.tag ? tagName(x) : "";
                if (t.tag && (name.rfind("<p", 0) == 0 || name.rfind("</p", 0) == 0)) continue;
                if (!t.tag && !kept.empty() && !kept.back().first)
                    kept.back().second += x;
                else
                    kept.emplace_back(t.tag, x);
            }
            return kept;
        };
        if (rest(before) != rest(after)) return "more than paragraph tags changed";
        size_t first = 0;
        while (first < before.size() && first < after.size() && before[first] == after[first])
            ++first;
        if (first < body.end && body.start != std::string::npos) return "written before the body";
        return "";
    }

    // The body tag's colour: the body tag alone changes, stays whole, and its bgcolor reads as
    // the colour asked for.
    std::string checkBackground(const std::string& before, const std::string& after) {
        const size_t at = lowered(before).find("<body", 1);
        if (at == std::string::npos) return "changed without a body tag";
        const size_t end = before.find('>', at);
        if (end == std::string::npos) return "changed a body tag that never ends";
        const size_t grown = after.size() - before.size();
        if (after.substr(0, at) != before.substr(0, at) ||
            after.substr(end + 1 + grown) != before.substr(end + 1))
            return "changed outside the body tag";
        const std::string tag = after.substr(at, end + 1 + grown - at);
        if (tokens(tag).size() != 1) return "the body tag is no longer one whole tag";
        const std::vector<Attribute> list = attributes(tag);
        const Attribute* color = findAttribute(list, "bgcolor");
        if (!color) return "no bgcolor";
        const std::string& item = step_.captions.back();
        if (item == "Выбрать цвет" && decoded(color->value) != W(step_.color))
            return "bgcolor is not the colour chosen";
        // The other attributes are kept.
        const std::vector<Attribute> old = attributes(before.substr(at, end + 1 - at));
        const Attribute* oldColor = findAttribute(old, "bgcolor");
        for (const Attribute& a : old) {
            if (&a == oldColor) continue;
            const auto same = [&a](const Attribute& b) {
                return b.name == a.name && b.value == a.value;
            };
            if (std::none_of(list.begin(), list.end(), same))
                return "the attribute " + a.name + " went";
        }
        return "";
    }

    // "Весь текст": nothing changes outside the style block's content.
    std::string checkPageStyle(const std::string& before, const std::string& after) {
        const std::string low = lowered(before);
        const size_t open = low.find("<style", 1);
        const size_t close = low.find("</style>", 1);
        if (open == std::string::npos || close == std::string::npos)
            return "changed without a style block";
        const size_t contentStart = before.find('>', open) + 1;
        if (after.substr(0, contentStart) != before.substr(0, contentStart) ||
            !after.ends_with(before.substr(close)))
            return "changed outside the style block";
        return "";
    }

    // A picture: one block of whole tags put in before a tag after the body tag.
    std::string checkPicture(const std::string& before, const std::string& after,
                             const BodyTag& body) {
        const size_t grown = after.size() - before.size();
        size_t first = 0;
        while (first < before.size() && before[first] == after[first]) ++first;
        for (size_t at = std::min(first, before.size());; --at) {
            if (after.substr(0, at) == before.substr(0, at) &&
                after.substr(at + grown) == before.substr(at) &&
                after.compare(at, 4, "<div") == 0) {
                const std::string block = after.substr(at, grown);
                const std::vector<Token> t = tokens(block);
                bool whole = t.size() == 4 && !t[3].tag && tokenText(block, t[3]) == "\r\n";
                for (size_t i = 0; whole && i < 3; ++i) whole = t[i].tag && t[i].closed;
                if (!whole) return "the block is not three whole tags and a line break";
                if (!opensTag(before, at)) return "the block is not put in before a tag";
                // The block goes before the element that holds the cursor, inside the body.
                if (body.start != std::string::npos && at < body.end)
                    return "written before the body (at " + std::to_string(at) + ")";
                return "";
            }
            if (at == 0) break;
        }
        return "not one block put in";
    }

    std::mt19937 rng_;
    Step step_;
    std::size_t noticesBefore_ = 0;
    std::string reproducer_;
};

bool isMarkupCommand(const NamedCommand& c) { return familyOf(split(c.path)) != Family::Other; }

// The structure commands, which the many style entries would otherwise crowd out, with one
// "Весь текст" entry that grows the style block and moves the body tag.
bool isStructureCommand(const NamedCommand& c) {
    const Family f = familyOf(split(c.path));
    return f == Family::Split || f == Family::Join || f == Family::Link ||
           f == Family::HeadingLevel || f == Family::ToParagraph ||
           c.path == "Весь текст > Размер шрифта > 16pt" ||
           c.path == "Выделенный текст > Имя шрифта > Другое";
}

// The commands that write into one element's tags.
bool isElementStyleCommand(const NamedCommand& c) {
    const Family f = familyOf(split(c.path));
    return f == Family::Paragraph || f == Family::Heading || f == Family::Span ||
           f == Family::Background || f == Family::Picture;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l + "\n";
    return s;
}

TEST(MarkupProperties, CommandsKeepToTheirElement) {
    constexpr int kRuns = 2500;
    // Each run picks its commands from one of three sets in turn.
    const std::function<bool(const NamedCommand&)> sets[] = {isMarkupCommand, isStructureCommand,
                                                             isElementStyleCommand};
    CommandRunOptions options;
    options.maxDocumentBytes = 0;  // the observer puts its own page in
    std::mt19937 bytes(20240917);
    std::size_t checked = 0, changed = 0, refused = 0;
    std::size_t changedBy[static_cast<size_t>(Family::Other)] = {};
    for (int run = 0; run < kRuns; ++run) {
        std::string input(1500 + bytes() % 1000, '\0');
        for (char& c : input) c = static_cast<char>(bytes() & 0xFF);
        FuzzInput in(input);
        options.only = sets[run % std::size(sets)];
        MarkupChecks checks(static_cast<unsigned>(run));
        const CommandRunResult result = RunRandomCommands(in, &checks, options);
        ASSERT_TRUE(result.failures.empty()) << "run " << run << "\n" << joined(result.failures);
        ASSERT_TRUE(checks.faults.empty()) << "run " << run << "\n" << joined(checks.faults);
        checked += checks.checked;
        changed += checks.changed;
        refused += checks.refused;
        for (size_t f = 0; f < std::size(changedBy); ++f) changedBy[f] += checks.changedBy[f];
    }
    // Every kind of markup command changed pages, so that each check above was reached.
    for (size_t f = 0; f < std::size(changedBy); ++f)
        EXPECT_GT(changedBy[f], 20u) << "family " << f;
    // The runs reached both outcomes, often.
    EXPECT_GT(changed, 5000u);
    EXPECT_GT(refused, 5000u);
    std::printf("markup commands checked: %zu, changed the page: %zu, left it: %zu; by family:",
                checked, changed, refused);
    for (const std::size_t n : changedBy) std::printf(" %zu", n);
    std::printf("\n");
}

}  // namespace
}  // namespace vantorel::test
