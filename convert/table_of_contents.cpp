// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/table_of_contents.h"

#include <algorithm>
#include <map>
#include <set>

#include "core/cp1251.h"
#include "core/find.h"
#include "markup/style_attribute.h"

namespace vantorel {
namespace {

constexpr size_t kMostIdLength = 64;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return lowerAscii(x) == lowerAscii(y);
           });
}

// The Latin letters of a lower-case Windows-1251 letter; nothing for any other byte.
std::string_view transliterated(unsigned char c) {
    // а to я, 0xE0 to 0xFF.
    static constexpr std::string_view kRussian[32] = {
        "a", "b", "v", "g", "d", "e",  "zh", "z",  "i",  "y",    "k", "l", "m", "n", "o",  "p",
        "r", "s", "t", "u", "f", "kh", "ts", "ch", "sh", "shch", "",  "y", "",  "e", "yu", "ya"};
    if (c >= 0xE0) return kRussian[c - 0xE0];
    switch (c) {
        case 0xB8:
            return "yo";  // ё
        case 0xB3:
            return "i";  // і
        case 0xBF:
            return "yi";  // ї
        case 0xBA:
            return "ye";  // є
        case 0xB4:
            return "g";  // ґ
        case 0xA2:
            return "u";  // ў
        default:
            return {};
    }
}

// The text of a heading's content as a reader sees it: tags left out, runs of white space one
// blank, none at either end.
std::string visibleText(std::string_view content) {
    std::string out;
    bool blank = false;
    for (size_t i = 0; i < content.size(); ++i) {
        const char c = content[i];
        if (c == '<') {
            const size_t end = content.find('>', i);
            if (end == std::string_view::npos) break;
            i = end;
            blank = true;
            continue;
        }
        if (isSpace(c)) {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out.push_back(' ');
        blank = false;
        out.push_back(c);
    }
    return out;
}

// A heading's tag found in a page.
struct HeadingAt {
    size_t start = 0;    // its "<h"
    size_t tagEnd = 0;   // just after the opening tag's ">"
    size_t closing = 0;  // its "</hN>"
    char level = '1';
    std::string id;    // its id attribute's value, empty when it has none
    std::string text;  // visibleText of its content
};

// The value of the tag's id attribute (names letter case ignored); empty when there is none.
std::string idOf(std::string_view tag) {
    const std::optional<AttributeAt> id = FindAttribute(tag, "id");
    return id ? std::string(tag.substr(id->value, id->valueEnd - id->value)) : std::string();
}

// The headings of page from from on, outside the stretch [skipFrom, skipTo).
std::vector<HeadingAt> findHeadings(std::string_view page, size_t from, size_t skipFrom,
                                    size_t skipTo) {
    std::vector<HeadingAt> found;
    const Pos last = static_cast<Pos>(page.size()) - 1;
    Pos at = static_cast<Pos>(from);
    while ((at = FindIgnoreCase(page, "<h", at, last)) >= 0) {
        const size_t i = static_cast<size_t>(at);
        at += 2;
        if (i >= skipFrom && i < skipTo) {
            at = static_cast<Pos>(skipTo);
            continue;
        }
        if (i + 3 >= page.size() || page[i + 2] < '1' || page[i + 2] > '6') continue;
        if (page[i + 3] != '>' && !isSpace(page[i + 3])) continue;
        const size_t tagEnd = page.find('>', i);
        if (tagEnd == std::string_view::npos) break;
        const char closingTag[] = {'<', '/', 'h', page[i + 2], '>'};
        const Pos closing =
            FindIgnoreCase(page, std::string_view(closingTag, 5), static_cast<Pos>(tagEnd), last);
        if (closing < 0) break;
        HeadingAt h;
        h.start = i;
        h.tagEnd = tagEnd + 1;
        h.closing = static_cast<size_t>(closing);
        h.level = page[i + 2];
        h.id = idOf(page.substr(i, h.tagEnd - i));
        h.text = visibleText(page.substr(h.tagEnd, h.closing - h.tagEnd));
        at = closing + 5;
        if (!h.text.empty()) found.push_back(std::move(h));
    }
    return found;
}

// Ids not yet taken: base, or base with "-2", "-3"... after it. Each base remembers the
// suffix it got to, so that a thousand headings of the same text take no thousand tries each.
class IdMaker {
public:
    void take(const std::string& id) { taken_.insert(id); }
    std::string unique(const std::string& base) {
        std::string id = base;
        int& n = next_[base];
        if (n == 0) n = 2;
        while (taken_.contains(id)) id = base + "-" + std::to_string(n++);
        taken_.insert(id);
        return id;
    }

private:
    std::set<std::string> taken_;
    std::map<std::string, int> next_;
};

// The list of links, nested by the headings' levels, in its container.
std::string containerText(const std::vector<HeadingAt>& headings,
                          const std::vector<std::string>& ids, std::string_view element) {
    std::string out = "<";
    out.append(element).append(" class=\"toc\">").append(LineBreak);
    std::vector<char> levels;  // the level of each open list
    for (size_t k = 0; k < headings.size(); ++k) {
        const char level = headings[k].level;
        if (levels.empty()) {
            out.append("<ul>").append(LineBreak);
            levels.push_back(level);
        } else if (level > levels.back()) {
            // A deeper heading opens a list inside the item before it.
            out.append(LineBreak).append("<ul>").append(LineBreak);
            levels.push_back(level);
        } else {
            out.append("</li>").append(LineBreak);
            while (levels.size() > 1 && level < levels.back()) {
                levels.pop_back();
                out.append("</ul></li>").append(LineBreak);
            }
        }
        out.append("<li><a href=\"#").append(ids[k]).append("\">");
        out.append(headings[k].text).append("</a>");
    }
    out.append("</li>").append(LineBreak);
    for (size_t k = levels.size(); k > 1; --k) out.append("</ul></li>").append(LineBreak);
    out.append("</ul>").append(LineBreak);
    out.append("</").append(element).append(">").append(LineBreak);
    return out;
}

}  // namespace

bool IsModernPage(std::string_view page) {
    size_t i = 0;
    while (i < page.size() && isSpace(page[i])) ++i;
    return sameIgnoringCase(page.substr(i, 15), "<!DOCTYPE html>");
}

std::string HeadingId(std::string_view text) {
    std::string id;
    bool dash = false;
    for (size_t i = 0; i < text.size() && id.size() < kMostIdLength; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '<' || c == '&') {
            // A tag or a character reference is no part of the words.
            const size_t end = text.find(c == '<' ? '>' : ';', i);
            if (end != std::string_view::npos && (c == '<' || end - i <= 32)) i = end;
            dash = true;
            continue;
        }
        std::string_view letters;
        char one = 0;
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z'))
            one = static_cast<char>(c);
        else if (c >= 'A' && c <= 'Z')
            one = lowerAscii(static_cast<char>(c));
        else
            letters = transliterated(FoldCase(c));
        if (one != 0) letters = std::string_view(&one, 1);
        if (letters.empty()) {
            // The hard and soft signs stand inside a word and give no letter.
            const unsigned char lower = FoldCase(c);
            if (lower != 0xFA && lower != 0xFC) dash = true;
            continue;
        }
        if (dash && !id.empty()) id.push_back('-');
        dash = false;
        id.append(letters);
    }
    if (id.size() > kMostIdLength) id.resize(kMostIdLength);
    while (!id.empty() && id.back() == '-') id.pop_back();
    if (!id.empty() && id[0] >= '0' && id[0] <= '9') id.insert(0, "h-");
    return id;
}

std::optional<TocContainer> FindTocContainer(std::string_view page, Pos body) {
    if (body < 0 || static_cast<size_t>(body) >= page.size()) return std::nullopt;
    const size_t tagEnd = page.find('>', static_cast<size_t>(body));
    if (tagEnd == std::string_view::npos) return std::nullopt;
    size_t at = tagEnd + 1;
    while (at < page.size() && isSpace(page[at])) ++at;
    const Pos last = static_cast<Pos>(page.size()) - 1;
    for (const std::string_view element : {std::string_view("div"), std::string_view("nav")}) {
        const std::string open = "<" + std::string(element) + " class=\"toc\">";
        if (FindIgnoreCase(page, open, static_cast<Pos>(at), static_cast<Pos>(at)) < 0) continue;
        const std::string close = "</" + std::string(element) + ">";
        const Pos end = FindIgnoreCase(page, close, static_cast<Pos>(at), last);
        if (end < 0) return std::nullopt;
        TocContainer c;
        c.start = static_cast<Pos>(at);
        c.end = end + static_cast<Pos>(close.size());
        Pos after = c.end;
        if (page.substr(static_cast<size_t>(after)).starts_with(LineBreak))
            after += static_cast<Pos>(LineBreak.size());
        c.length = after - c.start;
        return c;
    }
    return std::nullopt;
}

TableOfContents MakeTableOfContents(std::string_view page, Pos body, bool modern, int least) {
    TableOfContents toc;
    if (body < 0 || static_cast<size_t>(body) >= page.size()) return toc;
    const size_t bodyTagEnd = page.find('>', static_cast<size_t>(body));
    if (bodyTagEnd == std::string_view::npos) return toc;
    const std::optional<TocContainer> old = FindTocContainer(page, body);
    const size_t skipFrom = old ? static_cast<size_t>(old->start) : page.size();
    const size_t skipTo = old ? static_cast<size_t>(old->start + old->length) : page.size();
    std::vector<HeadingAt> headings = findHeadings(page, bodyTagEnd + 1, skipFrom, skipTo);
    toc.headings = static_cast<int>(headings.size());
    if (toc.headings < std::max(least, 1)) return toc;

    // Ids the headings hold stay theirs; the others get new ones that none of them has.
    IdMaker ids;
    for (const HeadingAt& h : headings)
        if (!h.id.empty()) ids.take(h.id);
    std::vector<std::string> linked;
    std::vector<PageEdit> idEdits;
    for (size_t k = 0; k < headings.size(); ++k) {
        HeadingAt& h = headings[k];
        if (!h.id.empty()) {
            linked.push_back(h.id);
            continue;
        }
        std::string base = HeadingId(h.text);
        if (base.empty()) base = "h-" + std::to_string(k + 1);
        linked.push_back(ids.unique(base));
        // The id goes right after the tag's name: "<h2 id="glava-1">".
        idEdits.push_back({static_cast<Pos>(h.start + 3), 0, " id=\"" + linked.back() + "\""});
    }

    std::string element = modern ? "nav" : "div";
    PageEdit container;
    if (old) {
        element = lowerAscii(page[static_cast<size_t>(old->start) + 1]) == 'n' ? "nav" : "div";
        container = {old->start, old->length, {}};
    } else {
        Pos at = static_cast<Pos>(bodyTagEnd) + 1;
        if (page.substr(static_cast<size_t>(at)).starts_with(LineBreak))
            at += static_cast<Pos>(LineBreak.size());
        container = {at, 0, {}};
    }
    container.text = containerText(headings, linked, element);

    // In order of position: the container stands before every heading it links to, or where
    // the old one stood, among them.
    for (PageEdit& e : idEdits) {
        if (container.start >= 0 && e.start > container.start) {
            toc.edits.push_back(std::move(container));
            container.start = -1;
        }
        toc.edits.push_back(std::move(e));
    }
    if (container.start >= 0) toc.edits.push_back(std::move(container));
    return toc;
}

std::string EditedStretch(std::string_view page, const std::vector<PageEdit>& edits) {
    if (edits.empty()) return {};
    const size_t from = static_cast<size_t>(edits.front().start);
    const size_t to = static_cast<size_t>(edits.back().start + edits.back().length);
    std::string out;
    size_t added = 0;
    for (const PageEdit& e : edits) added += e.text.size();
    out.reserve(to - from + added);
    size_t at = from;
    for (const PageEdit& e : edits) {
        out.append(page.substr(at, static_cast<size_t>(e.start) - at));
        out.append(e.text);
        at = static_cast<size_t>(e.start + e.length);
    }
    return out;
}

void ApplyPageEdits(std::string& page, const std::vector<PageEdit>& edits) {
    if (edits.empty()) return;
    const size_t from = static_cast<size_t>(edits.front().start);
    const size_t to = static_cast<size_t>(edits.back().start + edits.back().length);
    page.replace(from, to - from, EditedStretch(page, edits));
}

}  // namespace vantorel
