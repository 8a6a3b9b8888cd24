// vantorel-convert html: a text file made into a page, as the batch conversion makes one.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "cli/cli.h"
#include "cli/input.h"
#include "convert/page_template.h"
#include "convert/recode.h"
#include "convert/text_to_html.h"
#include "core/files.h"

namespace vantorel::cli {
namespace {

constexpr const char* kUsage = "html [--settings FILE] [INPUT|-] [-o OUTPUT]";

struct Options {
    std::string settingsFile;  // empty: the desktop program's settings file or the defaults
    std::string input;         // empty or "-": standard input
    std::string output;        // empty: standard output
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
        if (takesValue) {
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
                "standard output. The settings file is only read.\n",
                kUsage);
            return kDone;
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
    const auto settings = SettingsFor(o.settingsFile);
    if (!settings) return kFailed;

    std::optional<std::string> page;
    {
        auto input = Input::Open(o.input);
        if (!input) return kFailed;
        // UTF-8 is read as Windows-1251, and the code page is recognised when check1 is on.
        if (std::optional<std::string> decoded =
                DecodedTextBytes(input->bytes(), settings->check1)) {
            input->release();
            if (!IsJoinedCrLf(*decoded)) *decoded = JoinLinesCrLf(*decoded);
            page = TextFileToPage(*decoded, *settings, BuildPageTemplate());
        } else {
            std::string joined;
            page = TextFileToPage(JoinedText(*input, joined), *settings, BuildPageTemplate());
        }
    }
    if (!page) {
        SayRefused(o.input, kNotConvertibleMessage);
        return kRefused;
    }
    return WriteOutput(o.output, *page) ? kDone : kFailed;
}

const Subcommand kHtml("html", kUsage, runHtml);

}  // namespace
}  // namespace vantorel::cli
