// SPDX-License-Identifier: GPL-2.0-or-later
// HTML to text on a generated 20 MB page, against counting its lines (what `wc -l` does) on
// the same bytes: both as MB/s.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <string_view>

#include "convert/html_to_text.h"
#include "core/cp1251.h"

namespace {

constexpr size_t kPageBytes = 20u << 20;

// A page as the conversion writes them: head, stylesheet, then headings and paragraphs of
// Russian text with the odd entity, line break and link.
std::string makePage() {
    const std::string sentences[] = {
        vantorel::Utf8ToCp1251("Мороз и солнце; день чудесный! Ещё ты дремлешь, друг "
                               "прелестный &mdash; пора, красавица, проснись.<br>\r\n"),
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

const std::string& page() {
    static const std::string p = makePage();
    return p;
}

void htmlToText(benchmark::State& state) {
    const std::string_view p = page();
    for (auto _ : state) {
        std::string text = vantorel::HtmlToText(p);
        benchmark::DoNotOptimize(text.data());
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

BENCHMARK(htmlToText)->Unit(benchmark::kMillisecond);
BENCHMARK(countLines)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
