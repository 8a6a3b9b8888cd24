// SPDX-License-Identifier: GPL-2.0-or-later
#include "convert/html_to_text.h"

#include <algorithm>
#include <cstring>
#include <memory>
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
    const size_t pieces = starts.size() - 1;
    // A piece's text is its bytes or fewer, with a lone CR or LF made two: so much room in
    // one block for every slot. A longer piece than the slots are made for (a long run of
    // text without a tag) is made here when its turn comes, written as it is found.
    const size_t fits = SlotChunkLength(starts, chunk);
    struct Text {
        char* at = nullptr;
        size_t size = 0;
        bool tooLong = false;  // left to be made when put
    };
    std::vector<Text> slots(SlotsToMakeInOrder(pieces, threads.threads));
    const std::unique_ptr<char[]> block(new char[slots.size() * 2 * fits]);
    for (size_t k = 0; k < slots.size(); ++k) slots[k].at = block.get() + k * 2 * fits;
    const auto textOf = [&](size_t j, auto&& sink) {
        html_to_text_detail::JoinLinesOutsideTags(s, starts[j], starts[j + 1], lastGt, sink);
    };
    MakeInOrder<Text>(
        pieces, threads.threads, slots,
        [&](size_t j, Text& text) {
            text.size = 0;
            text.tooLong = starts[j + 1] - starts[j] > fits;
            if (text.tooLong) return;
            textOf(j, [&text](std::string_view piece) {
                std::memcpy(text.at + text.size, piece.data(), piece.size());
                text.size += piece.size();
            });
        },
        [&](size_t j, const Text& text) {
            if (text.tooLong)
                textOf(j, write);
            else if (text.size > 0)
                out.write(std::string_view(text.at, text.size));
        });
    if (html_to_text_detail::LacksFinalBreak(raw)) out.write("\r\n");
}

}  // namespace vantorel
