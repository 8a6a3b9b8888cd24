// vantorel-convert text: an HTML page back to its text, as the "Html-->Text" button does.
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "cli/cli.h"
#include "cli/input.h"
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

// True when every line of bytes but the last ends with CR LF and the last has no break at all.
bool lacksOnlyFinalBreak(std::string_view bytes) {
    if (bytes.empty() || bytes.back() == '\r' || bytes.back() == '\n') return false;
    const size_t lastLine = bytes.rfind('\n') + 1;  // 0 when there is no LF
    const std::string_view tail = bytes.substr(lastLine);
    return tail.find('\r') == std::string_view::npos && IsJoinedCrLf(bytes.substr(0, lastLine));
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
    std::string text;
    {
        auto input = Input::Open(a->input);
        if (!input) return kFailed;
        // Read as an HTML file is opened: every line ends in CR LF. The pages this program
        // writes end with "</html>" and no break; reading adds one, which is text after the
        // last tag and so simply ends the result. Adding it there spares a copy of the page.
        const bool breakAdded = lacksOnlyFinalBreak(input->bytes());
        std::string joined;
        const std::string_view page = breakAdded ? input->bytes() : JoinedText(*input, joined);
        if (!IsHtmlText(page)) {
            Say(kNotHtmlMessage);
            return kRefused;
        }
        text = HtmlToText(page);
        if (breakAdded) text += "\r\n";
    }
    return WriteOutput(a->output, text) ? kDone : kFailed;
}

const Subcommand textCommand("text", kUsage, runText);

}  // namespace
}  // namespace vantorel::cli
