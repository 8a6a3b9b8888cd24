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

constexpr const char* kUsage =
    "html [--settings FILE] [--charset windows-1251|utf-8] [--blank-lines] [--typography] "
    "[--escape] [INPUT|-] [-o OUTPUT]";

struct Options {
    std::string settingsFile;  // empty: the desktop program's settings file or the defaults
    std::string input;         // empty or "-": standard input
    std::string output;        // empty: standard output
    std::optional<PageCharset> charset;  // over the settings' charset
    TextOptionFlags today;               // options for texts of today turned on over the settings
};

int usageError(std::string_view why) {
    std::fprintf(stderr, "vantorel-convert html: %.*s\nUsage: vantorel-convert %s\n",
                 static_cast<int>(why.size()), why.data(), kUsage);
    return kFailed;
}

// Reads the arguments; returns an exit code when they do not make a conversion.
std::optional<int> parse(std::span<char*> args, Options& o) {
    bool haveInput = false;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        const bool takesValue = !optionsEnded && (a == "--settings" || a == "-o");
        if (!optionsEnded && a == "--charset") {
            if (i + 1 >= args.size() || !(o.charset = CharsetFromName(args[++i])))
                return usageError("--charset is windows-1251 or utf-8");
        } else if (takesValue) {
            if (i + 1 >= args.size()) return usageError(std::string(a) + " needs a file name");
            std::string& target = a == "-o" ? o.output : o.settingsFile;
            target = args[++i];
            if (target.empty()) return usageError(std::string(a) + " needs a file name");
        } else if (!optionsEnded && (a == "--help" || a == "-h")) {
            std::printf(
                "Usage: vantorel-convert %s\n"
                "Converts a Russian text (Windows-1251) into an HTML page with the settings of\n"
                "the desktop program (or of FILE, or the built-in ones when there are none),\n"
                "making addresses into links when the settings ask for it. Without INPUT, or\n"
                "with -, the text comes from standard input; without -o the page goes to\n"
                "standard output. The settings file is only read.\n"
                "The page is written in the charset the settings choose (\"Кодировка страниц\",\n"
                "Windows-1251 unless they say UTF-8), or in the one --charset names; its META\n"
                "declarations say the charset written.\n%s",
                kUsage, kTextOptionsHelp);
            return kDone;
        } else if (!optionsEnded && o.today.take(a)) {
        } else if (!optionsEnded && a == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && a.size() > 1 && a[0] == '-') {
            return usageError("unknown option " + std::string(a));
        } else if (haveInput) {
            return usageError("only one input file can be given");
        } else {
            o.input = a;
            haveInput = true;
        }
    }
    return std::nullopt;
}

int runHtml(std::span<char*> args) {
    Options o;
    if (const auto code = parse(args, o)) return *code;
    auto settings = SettingsFor(o.settingsFile);
    if (!settings) return kFailed;
    if (o.charset) settings->charset = *o.charset;
    o.today.applyTo(*settings);

    auto input = Input::Open(o.input);
    if (!input) return kFailed;
    // UTF-8 is read as Windows-1251, and the code page is recognised when check1 is on. The
    // text is converted as it stands, whatever its line ends: the engine joins the lines as
    // it goes.
    std::optional<std::string> decoded = DecodedTextBytes(input->bytes(), settings->check1);
    if (decoded) input->release();
    const std::string_view text = decoded ? std::string_view(*decoded) : input->bytes();
    // Only an empty text has no line break once its lines are joined.
    if (text.empty()) {
        SayRefused(o.input, kNotConvertibleMessage);
        return kRefused;
    }
    const PageTemplate page = BuildPageTemplate();
    // The page goes out in the settings' charset, converted as it is made.
    const auto produce = [&](PageSink& sink) {
        CharsetWriter written(sink, settings->charset);
        StreamTextFilePage(text, *settings, page, written);
        written.finish();
    };
    if (const int error = StreamOutput(o.output, produce)) {
        SayNotWritten(o.output, error);
        return kFailed;
    }
    return kDone;
}

const Subcommand kHtml("html", kUsage, runHtml);

}  // namespace
}  // namespace vantorel::cli
