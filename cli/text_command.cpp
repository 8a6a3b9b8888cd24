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
#include "core/files.h"

namespace vantorel::cli {
namespace {

constexpr const char* kUsage = "text [INPUT|-] [-o OUTPUT]";

struct TextArgs {
    std::string input;   // empty or "-": standard input
    std::string output;  // empty: standard output
    bool help = false;
};

int badUsage(std::string_view why) {
    Say("vantorel-convert text: " + std::string(why));
    Say(std::string("Usage: vantorel-convert ") + kUsage);
    return kFailed;
}

// Reads the arguments; "--" ends the options, so a file may be named "-o".
std::optional<TextArgs> parseArgs(std::span<char*> args, std::string& why) {
    TextArgs a;
    bool haveInput = false, optionsEnd = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (!optionsEnd && arg == "--") {
            optionsEnd = true;
        } else if (!optionsEnd && (arg == "--help" || arg == "-h")) {
            a.help = true;
        } else if (!optionsEnd && arg == "-o") {
            if (i + 1 == args.size() || std::string_view(args[i + 1]).empty()) {
                why = "-o needs a file name";
                return std::nullopt;
            }
            a.output = args[++i];
        } else if (!optionsEnd && arg.size() > 1 && arg[0] == '-') {
            why = "unknown option " + std::string(arg);
            return std::nullopt;
        } else if (haveInput) {
            why = "only one input file";
            return std::nullopt;
        } else {
            a.input = arg;
            haveInput = true;
        }
    }
    return a;
}

int runText(std::span<char*> args) {
    std::string why;
    const std::optional<TextArgs> a = parseArgs(args, why);
    if (!a) return badUsage(why);
    if (a->help) {
        std::printf(
            "Usage: vantorel-convert %s\n"
            "Reads an HTML page (standard input when INPUT is \"-\" or absent), keeps the\n"
            "text between the tags of its body and writes it to OUTPUT or standard output.\n",
            kUsage);
        return kDone;
    }
    auto input = Input::Open(a->input);
    if (!input) return kFailed;
    // The page is read as an HTML file is opened, every line ended by CR LF, but the lines
    // are joined on the way out, piece by piece, so the page is never copied. The tags that
    // make a page HTML hold no line break and a joined page has the same first character,
    // so the bytes as they are give the joined page's answer.
    const std::string_view page = input->bytes();
    if (!IsHtmlText(page)) {
        SayRefused(a->input, kNotHtmlMessage);
        return kRefused;
    }
    // The text is written as it is found, piece by piece through one buffer, so it is never
    // held whole.
    const auto produce = [page](PageSink& sink) {
        ForEachTextSpanJoiningLines(page, [&sink](std::string_view piece) { sink.write(piece); });
    };
    if (const int error = StreamOutput(a->output, produce)) {
        SayNotWritten(a->output, error);
        return kFailed;
    }
    return kDone;
}

const Subcommand textCommand("text", kUsage, runText);

}  // namespace
}  // namespace vantorel::cli
