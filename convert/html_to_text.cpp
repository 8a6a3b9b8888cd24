// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/html_to_text.h"

#include "core/big_buffer.h"
#include "core/find.h"

namespace vantorel {

std::string_view HtmlTextSource(std::string_view document) {
    // Only the document's own text is kept: a page without a body is taken whole.
    const Pos b = FindIgnoreCase(document, "<body", 1, static_cast<Pos>(document.size()) - 1);
    return b < 0 ? document : document.substr(static_cast<size_t>(b));
}

bool IsHtmlText(std::string_view text) {
    // A tag at the very first character is not seen: the finds start at position 1.
    const Pos last = static_cast<Pos>(text.size()) - 1;
    return FindIgnoreCase(text, "<head>", 1, last) >= 1 ||
           FindIgnoreCase(text, "</head>", 1, last) >= 1 ||
           FindIgnoreCase(text, "<html>", 1, last) >= 1;
}

std::string HtmlToText(std::string_view document) {
    const std::string_view source = HtmlTextSource(document);
    std::string out;
    out.reserve(source.size());  // the text never outgrows its page
    AdviseHugePages(out);
    ForEachRunBetweenTags(source, [&out](std::string_view run) { out.append(run); });
    return out;
}

}  // namespace vantorel
