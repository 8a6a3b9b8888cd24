// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/page_template.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "core/find.h"
#include "core/text.h"

namespace vantorel {
namespace {

// One stylesheet line: the three parts and the line break.
void appendLine(std::string& out, std::string_view a, std::string_view value, std::string_view b) {
    // Value is neither tested nor changed: an empty one still gives its line, so a classic rule
    // keeps the same lines whatever the settings hold.
    out.append(a);
    out.append(value);
    out.append(b);
    out.append(LineBreak);
}

// The builders below each ask this same test, so the pieces and the rules of one page agree; a
// pageKind other than Html5 takes the classic branch.
bool isModern(const ConversionSettings& s) { return s.pageKind == PageKind::Html5; }

// A rule of the modern stylesheet: the selector and its declarations, one a line as the
// classic rules stand; a declaration with an empty value is left out.
class ModernRule {
public:
    explicit ModernRule(std::string_view selector) : out_(selector) { out_.append(" {"); }
    void add(std::string_view property, std::string_view value, std::string_view unit = {}) {
        // Returning before any_ is set keeps a skipped declaration from leaving a separator
        // behind.
        if (value.empty()) return;
        // The separator goes before each declaration but the first, so the last one stands bare
        // before the closing brace whichever values were empty.
        if (any_) {
            out_.append(";");
            out_.append(LineBreak);
            out_.append("   ");
        }
        any_ = true;
        out_.append(property).append(":").append(value).append(unit);
    }
    std::string done() {
        // The text is moved out, so the rule is used up after this call. With nothing added it
        // reads "p {}", still a complete rule.
        out_.append("}");
        out_.append(LineBreak);
        return std::move(out_);
    }

private:
    std::string out_;
    bool any_ = false;
};

// Plain comparisons also hold for Windows-1251 letters, which as negative char values must not be
// passed to std::isxdigit.
bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A plain positive decimal number ("12", "10.5"); nothing for any other text.
std::optional<double> positiveNumber(std::string_view text) {
    // The length limit keeps the value below 1e12, which also bounds the text ModernLineHeight has
    // to format.
    if (text.empty() || text.size() > 12) return std::nullopt;
    // A scale of 0 means no point has been read; the point sets it to 1 and each later digit
    // divides it by ten. "10.5" goes 1, 10, then scale 0.1 and 10 + 5 * 0.1. A second point finds
    // scale set, fails the digit test and ends in nothing.
    double value = 0, scale = 0;
    for (const char c : text) {
        if (c == '.' && scale == 0) {
            scale = 1;
        } else if (c >= '0' && c <= '9') {
            if (scale != 0) scale /= 10;
            value = scale != 0 ? value + (c - '0') * scale : value * 10 + (c - '0');
        } else {
            return std::nullopt;
        }
    }
    // Zero is refused, and with it a lone ".", so ModernLineHeight never divides by zero.
    if (value <= 0) return std::nullopt;
    return value;
}

// The least line height of the modern page: a browser's "normal", so no lines overlap.
constexpr double kLeastLineHeight = 1.2;

}  // namespace

std::string ModernColor(std::string_view code) {
    // The size test comes first, so code[0] is not read from an empty text. Colour names such as
    // "red" leave here unchanged.
    if (code.size() < 2 || code[0] != '#' || !std::all_of(code.begin() + 1, code.end(), isHexDigit))
        return std::string(code);
    const size_t digits = code.size() - 1;
    // Longer codes must leave here too: with more than 6 digits the unsigned 6 - digits below
    // would wrap to a huge count.
    if (digits == 3 || digits == 6 || digits > 6) return std::string(code);
    // Zeros on the left keep the number the same: "#ff00" becomes "00ff00", whose pairs are all
    // doubled, giving "#0f0"; "#8000" becomes "008000" and stays six digits long.
    std::string six(6 - digits, '0');
    six.append(code.substr(1));
    if (six[0] == six[1] && six[2] == six[3] && six[4] == six[5])
        return std::string{'#', six[0], six[2], six[4]};
    return "#" + six;
}

std::string ModernLineHeight(std::string_view lineheight, std::string_view fontsize) {
    const std::optional<double> line = positiveNumber(lineheight), font = positiveNumber(fontsize);
    if (!line || !font) return std::string(lineheight) + "pt";
    // Rounding comes before the lower limit: 14 / 12 rounds to 1.17 and is raised to 1.2, while 20
    // / 12 gives 1.67.
    const double ratio = std::max(kLeastLineHeight, std::round(*line / *font * 100) / 100);
    // Both numbers come from at most 12 characters, so the ratio stays below 1e23 and takes at
    // most 26 characters with its two decimals.
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    // Zeros are dropped only as far as the point, so "10.00" becomes "10." and then "10", while
    // "1.50" becomes "1.5".
    std::string out(text);
    while (out.back() == '0') out.pop_back();
    if (out.back() == '.') out.pop_back();
    return out;
}

bool BodyEndsInParagraph(std::string_view tail) {
    while (!tail.empty() && (tail.back() == '\r' || tail.back() == '\n')) tail.remove_suffix(1);
    // Only the last character other than a line break decides, so the caller needs to pass no more
    // than a short end of the body. A tail that is empty or all line breaks gives false.
    return !tail.empty() && tail.back() != '>';
}

PageTemplate BuildPageTemplate() {
    PageTemplate t;
    t.PageHeadStart =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n"
        "<HTML>\r\n"
        "<HEAD>\r\n"
        "<TITLE>";
    t.PageHeadRest =
        "</TITLE>\r\n"
        "<META http-equiv=Content-Type content=\"text/html; charset=windows-1251\">\r\n"
        "<META NAME=\"Description\" CONTENT=\"\">\r\n"
        "<META NAME=\"keywords\" content=\"\">\r\n"
        "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; Charset=Windows-1251\">\r\n"
        "<META NAME=\"author\" content=\"\">\r\n"
        "<LINK REL=\"Stylesheet\" HREF=\"\" TYPE=\"text/css\">\r\n"
        "<STYLE TYPE=\"text/css\">\r\n";
    // The stylesheet rules belong right before this piece. BodyTagPosition searches for its text
    // and counts back from its end, so "<body" must stay last, and the modern piece must differ in
    // letter case alone.
    t.PageBodyOpen =
        "</STYLE>\r\n"
        "</HEAD>\r\n"
        "<body";
    t.PageEnd =
        "</body>\r\n"
        "</html>";
    return t;
}

const PageTemplate& ModernPageTemplate() {
    // Built on the first call and kept until the program ends, so the reference stays valid. The
    // four strings fill PageTemplate by position and must follow the order of its fields.
    static const PageTemplate t{
        "<!DOCTYPE html>\r\n"
        "<html lang=\"ru\">\r\n"
        "<head>\r\n"
        "<meta charset=\"windows-1251\">\r\n"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\r\n"
        "<title>",
        "</title>\r\n"
        "<meta name=\"description\" content=\"\">\r\n"
        "<meta name=\"keywords\" content=\"\">\r\n"
        "<meta name=\"author\" content=\"\">\r\n"
        "<style>\r\n",
        "</style>\r\n"
        "</head>\r\n"
        "<body",
        "</body>\r\n"
        "</html>",
    };
    return t;
}

const PageTemplate& PageTemplateFor(const PageTemplate& classic, const ConversionSettings& s) {
    // The classic result refers to the caller's own object, which must outlive the use of the
    // reference.
    return isModern(s) ? ModernPageTemplate() : classic;
}

std::string ParagraphRule(const ConversionSettings& s, std::string_view selector) {
    if (isModern(s)) {
        ModernRule rule(selector);
        rule.add("font-size", s.fontsize, "pt");
        // In CSS bold is a font-weight, not a font-style, so this one word changes property; other
        // words go through as font-style, and an empty one is dropped by add.
        if (s.fontstyle == "bold")
            rule.add("font-weight", "bold");
        else
            rule.add("font-style", s.fontstyle);
        rule.add("color", ModernColor(s.fontcolor));
        rule.add("font-family", s.fontname);
        rule.add("text-align", s.textalign);
        // Emptiness is tested here because ModernLineHeight would turn an empty height into "pt",
        // which add would not skip.
        rule.add("line-height",
                 s.lineheight.empty() ? std::string() : ModernLineHeight(s.lineheight, s.fontsize));
        rule.add("margin-top", s.margintop, "pt");
        rule.add("margin-bottom", s.marginbottom, "pt");
        rule.add("margin-left", s.marginleft, "pt");
        rule.add("text-indent", s.textindent, "pt");
        // The author's long lines wrap on a narrow screen instead of running off it.
        if (selector == "pre") rule.add("white-space", "pre-wrap");
        return rule.done();
    }
    std::string out;
    out.reserve(256);
    out.append(selector);
    appendLine(out, " {font-size:", s.fontsize, "pt;");
    appendLine(out, "   font-style:", s.fontstyle, ";");
    appendLine(out, "   color:", s.fontcolor, ";");
    appendLine(out, "   font-family:", s.fontname, ";");
    appendLine(out, "   text-align:", s.textalign, ";");
    appendLine(out, "   line-height:", s.lineheight, "pt;");
    appendLine(out, "   margin-top:", s.margintop, "pt;");
    appendLine(out, "   margin-bottom:", s.marginbottom, "pt;");
    appendLine(out, "   margin-left:", s.marginleft, "pt;");
    // The brace closing the rule is part of this line, so a further declaration has to go above
    // it.
    appendLine(out, "   text-indent:", s.textindent, "pt}");
    return out;
}

std::string HeadingRule(const ConversionSettings& s) {
    if (isModern(s)) {
        ModernRule rule("h1,h2,h3");
        rule.add("font-size", s.hfontsize, "pt");
        // Any other word, "bold" among them, writes no declaration, the same choice as on the
        // classic page below.
        if (s.hfontstyle == "italic")
            rule.add("font-style", "italic");
        else if (s.hfontstyle == "underline")
            rule.add("text-decoration", "underline");
        rule.add("color", ModernColor(s.hcolor));
        rule.add("font-family", s.hfontname);
        rule.add("text-align", s.htextalign);
        return rule.done();
    }
    std::string out;
    out.reserve(160);
    appendLine(out, "h1,h2,h3 {font-size:", s.hfontsize, "pt;");
    // Only the two exact words give a style line; any other word gives none.
    if (s.hfontstyle == "italic")
        appendLine(out, "   font-style:italic;", "", "");
    else if (s.hfontstyle == "underline")
        appendLine(out, "   text-decoration:underline;", "", "");
    appendLine(out, "   color:", s.hcolor, ";");
    appendLine(out, "   font-family:", s.hfontname, ";");
    appendLine(out, "   text-align:", s.htextalign, "}");
    return out;
}

std::string BackgroundRule(const ConversionSettings& s) {
    if (isModern(s)) {
        // About 40 em keeps lines readable on a wide screen; a phone's screen is narrower.
        ModernRule rule("body");
        rule.add("max-width", "40em");
        // The automatic side margins centre the column; the padding keeps the text off the edges
        // once the screen is narrower than the column.
        rule.add("margin", "0 auto");
        rule.add("padding", "0 1em");
        rule.add("background-color", ModernColor(s.bgcolor));
        // The test cannot be left to add: with no picture the value would be "url()", which is not
        // empty.
        if (!s.bgimage.empty()) rule.add("background-image", "url(" + s.bgimage + ")");
        return rule.done();
    }
    std::string out;
    if (!s.bgimage.empty()) appendLine(out, "body {background-image:url(", s.bgimage, ")}");
    return out;
}

std::string BodyTagLine(const PageTemplate& t, const ConversionSettings& s) {
    std::string out;
    // The 16 spare bytes cover the attribute's name, quotes, bracket and line break, 14 in all.
    out.reserve(t.PageBodyOpen.size() + s.bgcolor.size() + 16);
    out.append(t.PageBodyOpen);
    if (isModern(s))
        appendLine(out, ">", "", "");
    else
        appendLine(out, " bgcolor=\"", s.bgcolor, "\">");
    return out;
}

std::string ParagraphPageHead(const PageTemplate& classic, const ConversionSettings& s,
                              std::string_view title) {
    const PageTemplate& t = PageTemplateFor(classic, s);
    std::string out;
    out.append(t.PageHeadStart);
    out.append(title);
    out.append(t.PageHeadRest);
    // The rules must fall between the opening style tag that ends PageHeadRest and the closing one
    // that begins PageBodyOpen, so BodyTagLine, which writes the latter, comes last.
    out.append(ParagraphRule(s, "p"));
    out.append(HeadingRule(s));
    out.append(BackgroundRule(s));
    out.append(BodyTagLine(t, s));
    return out;
}

std::string PreformattedPage(const PageTemplate& classic, const ConversionSettings& s,
                             std::string_view title, std::string_view text) {
    const PageTemplate& t = PageTemplateFor(classic, s);
    // Put together first so that its length can be counted in the reserve below. No heading rule
    // is needed, since the text sits in a single pre element.
    const std::string rules = ParagraphRule(s, "pre") + BackgroundRule(s) + BodyTagLine(t, s);
    std::string out;
    out.reserve(t.PageHeadStart.size() + title.size() + t.PageHeadRest.size() + rules.size() +
                text.size() + t.PageEnd.size() + 16);
    out.append(t.PageHeadStart);
    out.append(title);
    out.append(t.PageHeadRest);
    out.append(rules);
    out.append("<pre>");
    out.append(text);
    out.append("</pre>");
    out.append(LineBreak);
    out.append(t.PageEnd);
    return out;
}

std::string PageWithBase(std::string_view page, std::string_view address) {
    const Pos last = static_cast<Pos>(page.size()) - 1;
    // The search repeats because "<head" also matches the start of "<header"; such a match is
    // passed over and the next one tried.
    for (Pos at = FindIgnoreCase(page, "<head", 0, last); at >= 0;
         at = FindIgnoreCase(page, "<head", at + 1, last)) {
        const size_t after = static_cast<size_t>(at) + 5;
        if (after >= page.size() ||
            (page[after] != '>' && page[after] != ' ' && page[after] != '\t' &&
             page[after] != '\r' && page[after] != '\n'))
            continue;
        // Searching on from the end of the name steps over attributes of the head tag. If the tag
        // is never closed, the page is returned unchanged.
        const size_t close = page.find('>', after);
        if (close == std::string_view::npos) break;
        // A page that names its own base keeps it.
        const Pos headEnd = FindIgnoreCase(page, "</head", static_cast<Pos>(close), last);
        // The search ends at the closing head tag, or runs to the end of the page when there is
        // none.
        if (FindIgnoreCase(page, "<base", static_cast<Pos>(close), headEnd < 0 ? last : headEnd) >=
            0)
            break;
        // The new tag goes to the front of the head because a base affects only the addresses
        // after it. For "<head>" and CR LF at the start of a page, close is 5 and insert moves
        // from 6 to 8.
        size_t insert = close + 1;
        if (page.substr(insert).starts_with(LineBreak)) insert += LineBreak.size();
        std::string out;
        out.reserve(page.size() + address.size() + 20);
        out.append(page.substr(0, insert));
        out.append("<base href=\"").append(address).append("\">").append(LineBreak);
        out.append(page.substr(insert));
        return out;
    }
    return std::string(page);
}

Pos BodyTagPosition(const PageTemplate& t, std::string_view page) {
    // The classic and the modern page open their body alike but for the letter case: one
    // search finds either, whichever template made the page.
    const std::string& open = t.PageBodyOpen;
    // Without this test the unsigned subtraction below would wrap for a page shorter than the
    // piece.
    if (page.size() < open.size()) return -1;
    const Pos at = FindIgnoreCase(page, open, 0, static_cast<Pos>(page.size() - open.size()));
    if (at < 0) return -1;
    // Steps from the start of the match to its final "<body"; sizeof counts the terminating zero,
    // hence the 1. The classic piece has 24 characters, so a match at 1000 gives 1000 + 24 - 5 =
    // 1019.
    return at + static_cast<Pos>(open.size()) - static_cast<Pos>(sizeof "<body" - 1);
}

}  // namespace vantorel
