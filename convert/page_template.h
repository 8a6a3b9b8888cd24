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

// The four fixed pieces.
PageTemplate BuildPageTemplate();

// Stylesheet rules, each line ended by CR LF. selector is "p" or "pre".
std::string ParagraphRule(const ConversionSettings& s, std::string_view selector);
std::string HeadingRule(const ConversionSettings& s);
// Empty when bgimage is empty.
std::string BackgroundRule(const ConversionSettings& s);
// PageBodyOpen, the bgcolor attribute, ">" and CR LF.
std::string BodyTagLine(const PageTemplate& t, const ConversionSettings& s);

// Everything before the converted body of a paragraph-mode page: head with title, the "p" and
// heading rules, background rule, body tag line.
std::string ParagraphPageHead(const PageTemplate& t, const ConversionSettings& s,
                              std::string_view title);

// The whole preformatted page for a text and its first line as title.
std::string PreformattedPage(const PageTemplate& t, const ConversionSettings& s,
                             std::string_view title, std::string_view text);

// The 0-based position of the body tag's "<body" in a page assembled from t; -1 when the page
// holds no body tag line. The head before it holds no line break inside a value or the
// title, so the first "</STYLE>" CR LF "</HEAD>" CR LF "<body" is the page's own.
Pos BodyTagPosition(const PageTemplate& t, std::string_view page);

}  // namespace vantorel
