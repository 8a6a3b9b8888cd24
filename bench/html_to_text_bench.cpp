// SPDX-License-Identifier: GPL-2.0-or-later
// HTML to text on a generated 20 MB page, against counting its lines (what `wc -l` does) on
// the same bytes: both as MB/s. The page holds a reference every 300 bytes or so; the same
// page with the dash itself in their place shows what reading them costs.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <string_view>

#include "convert/html_to_text.h"
#include "core/cp1251.h"

namespace {

constexpr size_t kPageBytes = 20u << 20;

// A page as the conversion writes them: head, stylesheet, then headings and paragraphs of
// Russian text with the odd reference (or the character it stands for), line break and link.
std::string makePage(bool references) {
    const std::string sentences[] = {
        vantorel::Utf8ToCp1251(std::string("Мороз и солнце; день чудесный! Ещё ты дремлешь, "
                                           "друг прелестный ") +
                               (references ? "&mdash;" : "—") +
                               " пора, красавица, проснись.<br>\r\n"),
        vantorel::Utf8ToCp1251("Вечор, ты помнишь, вьюга злилась, на мутном небе мгла "
                               "носилась; луна, как бледное пятно, сквозь тучи мрачные "
                               "желтела.\r\n"),
        vantorel::Utf8ToCp1251("Подробности на <a href=\"http://example.ru/\">http://"
                               "example.ru/</a> и в письме.\r\n"),
    };
    const std::string heading = vantorel::Utf8ToCp1251("<h2>Глава</h2>\r\n");
    std::string page =
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\">\r\n<HTML>\r\n"
        "<HEAD>\r\n<TITLE>Bench</TITLE>\r\n<STYLE TYPE=\"text/css\">\r\np {font-size:10pt;\r\n"
        "   text-indent:15pt}\r\n</STYLE>\r\n</HEAD>\r\n<body bgcolor=\"#e0e0e0\">\r\n";
    page.reserve(kPageBytes + 4096);
    for (size_t n = 0; page.size() < kPageBytes; ++n) {
        if (n % 7 == 0) page += heading;
        page += "<p>";
        for (size_t k = 0; k < 4; ++k) page += sentences[(n + k) % 3];
        page += "</p>\r\n";
    }
    page += "</body>\r\n</html>";
    return page;
}

const std::string& page(bool references = true) {
    static const std::string withReferences = makePage(true);
    static const std::string without = makePage(false);
    return references ? withReferences : without;
}

void htmlToText(benchmark::State& state, bool references) {
    const std::string_view p = page(references);
    for (auto _ : state) {
        std::string text = vantorel::HtmlToText(p);
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.size()));
}

// The one pass of vantorel-convert text on one thread, the text for UTF-8 or not.
void htmlToTextJoiningLines(benchmark::State& state, vantorel::PageCharset charset,
                            bool references) {
    const std::string_view p = page(references);
    for (auto _ : state) {
        size_t bytes = 0;
        vantorel::ForEachTextSpanJoiningLines(
            p, [&bytes](std::string_view piece) { bytes += piece.size(); }, charset);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.size()));
}

// The floor: one memchr pass counting line feeds, as `wc -l` does.
void countLines(benchmark::State& state) {
    const std::string_view p = page();
    for (auto _ : state) {
        size_t lines = 0;
        const char* at = p.data();
        const char* const end = at + p.size();
        while ((at = static_cast<const char*>(std::memchr(at, '\n', end - at)))) ++lines, ++at;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.size()));
}

BENCHMARK_CAPTURE(htmlToText, references, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(htmlToText, noReferences, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(htmlToTextJoiningLines, windows1251, vantorel::PageCharset::Windows1251, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(htmlToTextJoiningLines, utf8, vantorel::PageCharset::Utf8, true)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(htmlToTextJoiningLines, noReferences, vantorel::PageCharset::Windows1251, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(countLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
