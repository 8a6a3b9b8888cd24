// SPDX-License-Identifier: GPL-2.0-or-later
// vantorel-convert html: a text file made into a page, as the batch conversion makes one, in
// one pass over the text as it is read and streamed to the output.
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "cli/cli.h"
#include "cli/input.h"
#include "convert/page_charset.h"
#include "convert/page_template.h"
#include "convert/recode.h"
#include "convert/text_to_html.h"
#include "core/files.h"

namespace vantorel::cli {
namespace {

constexpr Option kOptions[] = {
    {"output", 'o', "ФАЙЛ", "записать страницу в ФАЙЛ (-: на стандартный вывод, как и без -o)"},
    kSettingsOption,
    {"charset", 0, "КОДИРОВКА",
     "кодировка страницы: windows-1251 или utf-8 (без --charset: как в настройках)"},
    kParagraphsOption,
    kBlankLinesOption,
    kTypographyOption,
    kEscapeOption,
    kTemplateOption,
    kTocOption,
    kJobsOption,
};

struct Options {
    std::string input;             // empty or "-": standard input
    std::string output;            // empty: standard output
    ConversionOptions conversion;  // the settings to convert with
    std::optional<unsigned> jobs;  // the threads asked for
};

// Reads the arguments; returns an exit code when they do not make a conversion.
std::optional<int> parse(const Arguments& args, Options& o) {
    for (const Arguments::Given& given : args.options) {
        if (std::string_view(given.option->name) == "output") {
            o.output = given.value;
        } else if (std::string_view(given.option->name) == kJobsOption.name) {
            if (const auto status = TakeJobs(given, o.jobs)) return status;
        } else if (const auto status = o.conversion.take(given)) {
            return status;
        }
    }
    if (const auto status = OneInput("html", args, o.input)) return status;
    // A page over its own text would lose the text.
    return RefuseOutput(o.input, o.output, OutputOverInput::Refused);
}

int runHtml(const Arguments& args) {
    Options o;
    if (const auto code = parse(args, o)) return *code;
    const auto settings = o.conversion.settings();
    if (!settings) return kFailed;

    auto input = Input::Open(o.input);
    if (!input) return kFailed;
    // The engine reads the text as a text file is read: UTF-8 is decoded a chunk at a time as
    // it is converted, never whole, and another code page is recognised, and converted, when
    // check1 is on. The text is converted as it stands, whatever its line ends: the engine
    // joins the lines as it goes.
    const std::string_view text = input->bytes();
    // Only an empty text has no line break once its lines are joined; a byte-order mark
    // alone reads as one.
    if (Utf8TextBody(text).empty()) {
        SayRefused(o.input, kNotConvertibleMessage);
        return kRefused;
    }
    const PageTemplate page = BuildPageTemplate();
    // The page goes out in the settings' charset, converted as it is made; a long text's body
    // is made on threads a chunk at a time, as text makes a page's text.
    const auto produce = [&](PageSink& sink) {
        CharsetWriter written(sink, settings->charset);
        StreamTextFilePage(text, *settings, page, written, kPageStreamBuffer,
                           ConversionThreads(text.size(), o.jobs), TextCoding::TextFile);
        written.finish();
    };
    if (const int error = StreamOutput(o.output, produce)) {
        SayNotWritten(o.output, error);
        return kFailed;
    }
    return kDone;
}

const Subcommand kHtml(
    "html", "[ПАРАМЕТР]... [ВХОД|-]", "текст в страницу HTML",
    "Превращает русский текст (Windows-1251 или UTF-8) в страницу HTML с настройками "
    "программы Vantorel (или ФАЙЛА --settings, а когда их нет, со встроенными), делая адреса "
    "ссылками, если так велят настройки. Когда ВХОД не задан или равен -, текст читается со "
    "стандартного ввода; без -o страница идёт на стандартный вывод. Файл настроек только "
    "читается.\n"
    "Страница пишется в кодировке из настроек («Кодировка страниц», Windows-1251, если там "
    "не сказано UTF-8) или в той, что названа --charset; её объявления META говорят, в какой.",
    kOptions, runHtml);

}  // namespace
}  // namespace vantorel::cli
