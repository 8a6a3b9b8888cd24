// vantorel-convert text: an HTML page back to its text, as the "Html-->Text" button does.
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/cli.h"
#include "convert/html_to_text.h"
#include "core/files.h"
#include "core/program_state.h"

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
    std::optional<std::string> raw = ReadInput(a->input);
    if (!raw) return kFailed;
    // Read as an HTML file is opened: every line ends in CR LF.
    const std::string page = JoinLinesCrLf(*raw);
    raw.reset();
    if (!IsHtmlText(page)) {
        Say(kNotHtmlMessage);
        return kRefused;
    }
    return WriteOutput(a->output, HtmlToText(page)) ? kDone : kFailed;
}

const Subcommand textCommand("text", kUsage, runText);

}  // namespace
}  // namespace vantorel::cli
