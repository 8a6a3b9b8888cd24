// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/html_to_text.h"

#include <algorithm>
#include <vector>

#include "convert/text_to_html.h"
#include "core/big_buffer.h"
#include "core/find.h"
#include "core/threads.h"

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

void WriteTextJoiningLines(std::string_view raw, PageSink& out, const StreamThreads& threads) {
    const auto write = [&out](std::string_view piece) { out.write(piece); };
    const size_t chunk = std::max<size_t>(threads.chunk, 1);
    if (threads.threads < 2 || raw.size() < 2 * chunk)
        return ForEachTextSpanJoiningLines(raw, write);
    const std::string_view source = HtmlTextSource(raw);
    const char* const s = source.data();
    const size_t n = source.size();
    const size_t lastGt = html_to_text_detail::LastTagEnd(source);
    // Each piece but the first begins right after a ">", out of any tag and after no CR, so
    // that its text is made without the pieces before it.
    std::vector<size_t> starts{0};
    for (size_t from = chunk; from < n; from = starts.back() + chunk) {
        const void* gt = std::memchr(s + from, '>', n - from);
        if (!gt) break;
        const size_t after = static_cast<size_t>(static_cast<const char*>(gt) - s) + 1;
        if (after >= n) break;
        starts.push_back(after);
    }
    starts.push_back(n);
    MakeInOrder<std::string>(
        starts.size() - 1, threads.threads,
        [&](size_t j, std::string& text) {
            text.clear();
            text.reserve(starts[j + 1] - starts[j]);  // more only for lone breaks
            const auto append = [&text](std::string_view piece) { text.append(piece); };
            html_to_text_detail::JoinLinesOutsideTags(s, starts[j], starts[j + 1], lastGt, append);
        },
        [&out](size_t, const std::string& text) {
            if (!text.empty()) out.write(text);
        });
    if (html_to_text_detail::LacksFinalBreak(raw)) out.write("\r\n");
}

}  // namespace vantorel
