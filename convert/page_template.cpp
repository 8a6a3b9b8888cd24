// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/page_template.h"

#include "core/text.h"

namespace vantorel {
namespace {

// One stylesheet line: the three parts and the line break.
void appendLine(std::string& out, std::string_view a, std::string_view value, std::string_view b) {
    out.append(a);
    out.append(value);
    out.append(b);
    out.append(LineBreak);
}

}  // namespace

// The pieces are cut exactly where a value goes in: the title between PageHeadStart and
// PageHeadRest, the stylesheet rules between PageHeadRest and PageBodyOpen, the body attributes
// after PageBodyOpen.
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
    // Left without the closing ">" so that BodyTagLine can add the attribute. BodyTagPosition
    // searches for this whole string, so a page must contain it unbroken, and it must go on ending
    // in "<body".
    t.PageBodyOpen =
        "</STYLE>\r\n"
        "</HEAD>\r\n"
        "<body";
    t.PageEnd =
        "</body>\r\n"
        "</html>";
    return t;
}

std::string ParagraphRule(const ConversionSettings& s, std::string_view selector) {
    std::string out;
    out.reserve(256);
    // No line break follows the selector: it shares a line with the first declaration, so "p" and
    // a fontsize of "12" give "p {font-size:12pt;".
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
    // The last declaration also closes the rule, so a new one has to go above this line.
    appendLine(out, "   text-indent:", s.textindent, "pt}");
    return out;
}

std::string HeadingRule(const ConversionSettings& s) {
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
    std::string out;
    // With bgimage "a.gif" the line is "body {background-image:url(a.gif)}". Returning nothing
    // otherwise lets both page builders append the result without a test.
    if (!s.bgimage.empty()) appendLine(out, "body {background-image:url(", s.bgimage, ")}");
    return out;
}

std::string BodyTagLine(const PageTemplate& t, const ConversionSettings& s) {
    std::string out;
    // The 16 covers the 14 bytes added around the colour: 10 before it, 2 after it and the line
    // break.
    out.reserve(t.PageBodyOpen.size() + s.bgcolor.size() + 16);
    out.append(t.PageBodyOpen);
    appendLine(out, " bgcolor=\"", s.bgcolor, "\">");
    return out;
}

std::string ParagraphPageHead(const PageTemplate& t, const ConversionSettings& s,
                              std::string_view title) {
    std::string out;
    out.append(t.PageHeadStart);
    out.append(title);
    out.append(t.PageHeadRest);
    // PageHeadRest has just opened the STYLE element and BodyTagLine closes it, so the rules must
    // stay between the two.
    out.append(ParagraphRule(s, "p"));
    out.append(HeadingRule(s));
    out.append(BackgroundRule(s));
    out.append(BodyTagLine(t, s));
    return out;
}

std::string PreformattedPage(const PageTemplate& t, const ConversionSettings& s,
                             std::string_view title, std::string_view text) {
    // Built before the page so that its length can be counted in the reservation below. The h1 to
    // h3 rule is left out of this kind of page.
    const std::string rules = ParagraphRule(s, "pre") + BackgroundRule(s) + BodyTagLine(t, s);
    std::string out;
    // The 16 covers "<pre>", "</pre>" and the line break, 13 bytes, so the appends below need no
    // reallocation.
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

Pos BodyTagPosition(const PageTemplate& t, std::string_view page) {
    const auto at = page.find(t.PageBodyOpen);
    if (at == std::string_view::npos) return -1;
    // The match starts at "</STYLE>", so this steps to its end and back over "<body". sizeof
    // counts the terminating zero, hence 6 - 1 = 5; a match at 400 gives 400 + 24 - 5 = 419.
    return static_cast<Pos>(at + t.PageBodyOpen.size()) - static_cast<Pos>(sizeof "<body" - 1);
}

}  // namespace vantorel
