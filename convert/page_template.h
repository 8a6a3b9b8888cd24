// SPDX-License-Identifier: GPL-2.0-or-later
// The frame of every page the conversion makes: fixed pieces, the stylesheet filled from the
// settings, the body tag line, and the assembly of both kinds of page. All Windows-1251.
#pragma once

#include <string>
#include <string_view>

#include "core/text.h"
#include "settings/settings.h"

namespace vantorel {

struct PageTemplate {
    std::string PageHeadStart;  // doctype to "<TITLE>", no line break after it
    std::string PageHeadRest;   // "</TITLE>" to "<STYLE TYPE=...>", ended by CR LF
    std::string PageBodyOpen;   // "</STYLE>" to the open "<body"
    std::string PageEnd;        // "</body>" CR LF "</html>"
};

// The four fixed pieces of the classic page (HTML 4.0 Transitional).
PageTemplate BuildPageTemplate();

// The four fixed pieces of the modern page: "<!DOCTYPE html>", <html lang="ru">, a bare
// <head> whose first lines are one <meta charset="windows-1251"> and the viewport line, the
// description, keywords and author fields, a bare <style>; the body tag left open as well.
const PageTemplate& ModernPageTemplate();

// The pieces of the page s.pageKind names: classic (the classic pieces, as built once at
// start-up) or ModernPageTemplate().
const PageTemplate& PageTemplateFor(const PageTemplate& classic, const ConversionSettings& s);

// Stylesheet rules, each line ended by CR LF, of the page s.pageKind names. selector is "p" or
// "pre". On the classic page every value goes in as it stands. On the modern page the rules
// are valid CSS made from the same values: a declaration with an empty value is left out, a
// colour code of other than 3 or 6 hex digits is written as the colour it stands for
// (ModernColor), the line height as a ratio of the font size (ModernLineHeight), a bold style
// as font-weight, and preformatted lines wrap.
std::string ParagraphRule(const ConversionSettings& s, std::string_view selector);
std::string HeadingRule(const ConversionSettings& s);
// Classic: "body {background-image:url(bgimage)}", empty when bgimage is empty. Modern: the
// body's rule, always there: at most 40 em wide and centred, the background colour and the
// background picture.
std::string BackgroundRule(const ConversionSettings& s);
// PageBodyOpen, then on the classic page the bgcolor attribute, ">" and CR LF; on the modern
// page ">" and CR LF (the colour is the stylesheet's).
std::string BodyTagLine(const PageTemplate& t, const ConversionSettings& s);

// A colour code as browsers read the codes the settings hold: "#" and 1, 2, 4 or 5 hex
// digits is the number they give, written with six digits, or three when each pair is one
// digit twice ("#0" gives "#000", "#ff" "#00f", "#80ff" "#0080ff"); every other text as it
// stands.
std::string ModernColor(std::string_view code);

// The line height of the modern page: lineheight / fontsize as a plain number of up to two
// decimals, at least 1.2 so that lines never overlap ("12", "10" give "1.2"; "21", "14" give
// "1.5"); lineheight + "pt" when either is not a positive number.
std::string ModernLineHeight(std::string_view lineheight, std::string_view fontsize);

// Whether a paragraph page's body, of which tail is the end, leaves its last paragraph open
// for the "</p>" the page closes it with: false when it ends (line breaks aside) with a closed
// heading, a closed paragraph or a tag's ">", so that the modern page writes no stray "</p>".
bool BodyEndsInParagraph(std::string_view tail);

// The page's pieces are those of PageTemplateFor(t, s) in the two below.
// Everything before the converted body of a paragraph-mode page: head with title, the "p" and
// heading rules, background rule, body tag line.
std::string ParagraphPageHead(const PageTemplate& t, const ConversionSettings& s,
                              std::string_view title);

// The whole preformatted page for a text and its first line as title.
std::string PreformattedPage(const PageTemplate& t, const ConversionSettings& s,
                             std::string_view title, std::string_view text);

// page with "<base href="address">" and a line break after its head's opening tag (the first
// "<head" followed by ">" or white space, letter case ignored, and the line break after it),
// so that the pictures it names from its folder show in a copy of it kept elsewhere. A page
// without a head tag, or whose head has a <base> of its own, is given back as it is.
std::string PageWithBase(std::string_view page, std::string_view address);

// The 0-based position of the body tag's "<body" in a page assembled from t, or from the
// modern pieces; -1 when the page holds no body tag line. The head before it holds no line
// break inside a value or the title, so the first "</STYLE>" CR LF "</HEAD>" CR LF "<body"
// is the page's own.
Pos BodyTagPosition(const PageTemplate& t, std::string_view page);

}  // namespace vantorel
