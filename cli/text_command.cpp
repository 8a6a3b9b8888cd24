// SPDX-License-Identifier: GPL-2.0-or-later
// vantorel-convert text: an HTML page back to its text, as the "Html-->Text" button does.
#include <cerrno>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/cli.h"
#include "cli/input.h"
#include "convert/html_to_text.h"
#include "convert/page_charset.h"
#include "core/files.h"

namespace vantorel::cli {
namespace {

constexpr Option kOptions[] = {
    kTextOutputOption,
    {"to", 0, "КОДИРОВКА",
     "кодировка текста: windows-1251 или utf-8 (без --to: UTF-8, когда так сказано в "
     "настройках или локаль в UTF-8, иначе Windows-1251)"},
    {"charset", 0, "КОДИРОВКА", "то же, что --to"},
    kJobsOption,
};

struct TextArgs {
    std::string input;                   // empty or "-": standard input
    std::string output;                  // empty: standard output
    std::optional<PageCharset> charset;  // of the text written
    std::optional<unsigned> jobs;        // the threads asked for
};

// The charset of the text written: the one asked for; otherwise UTF-8 when the settings
// file's pages are UTF-8 or the locale is, as a terminal, a pipe into grep and a file read
// back alike expect; Windows-1251 else.
PageCharset charsetOf(const TextArgs& a) {
    if (a.charset) return *a.charset;
    const std::optional<ConversionSettings> settings = SettingsFor({});
    if (settings && settings->charset == PageCharset::Utf8) return PageCharset::Utf8;
    return LocaleIsUtf8() ? PageCharset::Utf8 : PageCharset::Windows1251;
}

int runText(const Arguments& args) {
    TextArgs a;
    for (const Arguments::Given& given : args.options) {
        if (std::string_view(given.option->name) == "output") {
            a.output = given.value;
        } else if (std::string_view(given.option->name) == kJobsOption.name) {
            if (const auto status = TakeJobs(given, a.jobs)) return *status;
        } else if (const auto status = TakeCharset(given, a.charset)) {
            return *status;
        }
    }
    if (const auto status = OneInput("text", args, a.input)) return *status;
    // The text over its own page would lose the page's markup.
    if (const auto status = RefuseOutput(a.input, a.output, OutputOverInput::Refused))
        return *status;
    const PageCharset charset = charsetOf(a);
    auto input = Input::Open(a.input);
    if (!input) return kFailed;
    // A UTF-8 page is read as the desktop program opens it, into Windows-1251, but a piece at
    // a time as its text is written. The page is read as an HTML file is opened, every line
    // ended by CR LF, but the lines are joined on the way out, piece by piece, so the page is
    // never copied. The tags that make a page HTML hold no line break and a joined page has
    // the same first character, so the bytes as they are give the joined page's answer.
    const StreamThreads threads = ConversionThreads(input->bytes().size(), a.jobs);
    const PageForText page(input->bytes(), threads.threads);
    if (!page.isHtml()) {
        SayRefused(a.input, kNotHtmlMessage);
        return kRefused;
    }
    // The text is written as it is found, piece by piece, so it is never held whole. A long
    // page's is made on threads a chunk at a time (ConversionThreads). In UTF-8
    // every reference comes out as its character: the engine gives one Windows-1251 lacks as
    // "&#N;", which the writer turns into the character.
    const auto produce = [&page, charset, threads](PageSink& sink) {
        CharsetWriter text(sink, charset, DocumentKind::Text);
        page.writeText(text, threads, charset);
        text.finish();
    };
    if (const int error = StreamOutput(a.output, produce)) {
        SayNotWritten(a.output, error);
        return kFailed;
    }
    return kDone;
}

const Subcommand textCommand(
    "text", "[ПАРАМЕТР]... [ВХОД|-]", "страница HTML обратно в текст",
    "Читает страницу HTML (со стандартного ввода, когда ВХОД — - или не задан), оставляет "
    "текст между тегами её тела и пишет его в ФАЙЛ -o или на стандартный вывод. Мнемоники "
    "HTML (&amp;, &mdash;, &#8776; и другие) становятся своими знаками; в тексте в "
    "Windows-1251 мнемоника знака, которого в ней нет, остаётся как есть.\n"
    "Страница в UTF-8 (метка порядка байтов, символы UTF-8 или объявление META с utf-8) "
    "читается так же, как в Windows-1251. Текст пишется в кодировке --to (или --charset); "
    "без неё — в UTF-8, когда в настройках «Кодировка страниц» UTF-8 или локаль в UTF-8 "
    "(на терминал, в канал и в файл одинаково), а иначе в Windows-1251.",
    kOptions, runText);

}  // namespace
}  // namespace vantorel::cli
