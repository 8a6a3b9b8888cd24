// SPDX-License-Identifier: GPL-2.0-or-later
// HTML to text on any bytes: never fails; the runs between tags are the page's own bytes in
// order, with no tag left behind (no ">" after the first kept "<"), and decoding their
// references only shortens the text the editor holds. The one-pass reading of a page file
// gives what joining its lines and then converting gives, on one thread or several, for a
// text in either charset, and the page is HTML or not alike before and after joining. Read
// as UTF-8 a piece at a time, the bytes give the text of their page decoded whole, and the
// threads that encode a text for UTF-8 give what the writer gives.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "convert/html_to_text.h"
#include "convert/page_charset.h"
#include "convert/text_to_html.h"
#include "core/cp1251.h"
#include "core/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    using vantorel::PageCharset;
    const std::string_view page(reinterpret_cast<const char*>(data), size);
    std::string runs;
    vantorel::ForEachRunBetweenTags(vantorel::HtmlTextSource(page),
                                    [&runs](std::string_view run) { runs.append(run); });

    size_t at = 0;
    for (char c : runs) {
        at = page.find(c, at);
        if (at == std::string_view::npos) std::abort();  // a byte the page does not hold
        ++at;
    }
    const size_t firstOpen = runs.find('<');
    if (firstOpen != std::string::npos && runs.find('>', firstOpen) != std::string::npos)
        std::abort();
    if (vantorel::HtmlToText(page).size() > runs.size()) std::abort();

    const std::string joined = vantorel::JoinLinesCrLf(page);
    for (const PageCharset charset : {PageCharset::Windows1251, PageCharset::Utf8}) {
        std::string streamed;
        vantorel::ForEachTextSpanJoiningLines(
            page,
            [&streamed](std::string_view piece) {
                if (piece.empty()) std::abort();
                streamed.append(piece);
            },
            charset);
        if (streamed != vantorel::HtmlToText(joined, charset)) std::abort();
        // Shared among threads, the page cut after every few ">", the text is the same.
        std::string shared;
        vantorel::AppendingSink sink(shared);
        vantorel::WriteTextJoiningLines(page, sink, {2, 1 + size % 5}, charset);
        if (shared != streamed) std::abort();
        // The page's bytes read as UTF-8, and the text written by a writer for charset.
        const auto written = [charset, size](std::string_view raw, vantorel::PageCoding coding,
                                             unsigned threads) {
            std::string text;
            vantorel::AppendingSink out(text);
            vantorel::CharsetWriter writer(out, charset, vantorel::DocumentKind::Text, 64);
            vantorel::WriteTextJoiningLines(raw, writer, {threads, 1 + size % 7}, charset, coding);
            writer.finish();
            return text;
        };
        const std::string decoded = vantorel::Utf8ToCp1251(page);
        const std::string text = written(decoded, vantorel::PageCoding::Windows1251, 1);
        if (written(page, vantorel::PageCoding::Utf8, 1) != text) std::abort();
        if (written(page, vantorel::PageCoding::Utf8, 3) != text) std::abort();
        if (written(decoded, vantorel::PageCoding::Windows1251, 3) != text) std::abort();
    }
    if (vantorel::IsHtmlText(page) != vantorel::IsHtmlText(joined)) std::abort();
    return 0;
}
