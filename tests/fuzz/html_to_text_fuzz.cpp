// SPDX-License-Identifier: GPL-2.0-or-later
// HTML to text on any bytes: never fails, keeps only the page's own bytes in order, and
// leaves no tag behind (no ">" after the first kept "<"). The one-pass reading of a page
// file gives what joining its lines and then converting gives, on one thread or several, and
// the page is HTML or not alike before and after joining.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "convert/html_to_text.h"
#include "convert/text_to_html.h"
#include "core/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    const std::string text = vantorel::HtmlToText(page);

    size_t at = 0;
    for (char c : text) {
        at = page.find(c, at);
        if (at == std::string_view::npos) std::abort();  // a byte the page does not hold
        ++at;
    }
    const size_t firstOpen = text.find('<');
    if (firstOpen != std::string::npos && text.find('>', firstOpen) != std::string::npos)
        std::abort();

    const std::string joined = vantorel::JoinLinesCrLf(page);
    std::string streamed;
    vantorel::ForEachTextSpanJoiningLines(page, [&streamed](std::string_view piece) {
        if (piece.empty()) std::abort();
        streamed.append(piece);
    });
    if (streamed != vantorel::HtmlToText(joined)) std::abort();
    // Shared among threads, the page cut after every few ">", the text is the same.
    std::string shared;
    vantorel::AppendingSink sink(shared);
    vantorel::WriteTextJoiningLines(page, sink, {2, 1 + size % 5});
    if (shared != streamed) std::abort();
    if (vantorel::IsHtmlText(page) != vantorel::IsHtmlText(joined)) std::abort();
    return 0;
}
