// vantorel-convert text: an HTML page back to its text, as the "Html-->Text" button does.
#include <unistd.h>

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

constexpr const char* kUsage = "text [--charset windows-1251|utf-8] [INPUT|-] [-o OUTPUT]";

struct TextArgs {
    std::string input;                   // empty or "-": standard input
    std::string output;                  // empty: standard output
    std::optional<PageCharset> charset;  // of the text written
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
        } else if (!optionsEnd && arg == "--charset") {
            if (i + 1 == args.size() || !(a.charset = CharsetFromName(args[++i]))) {
                why = "--charset is windows-1251 or utf-8";
                return std::nullopt;
            }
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

// The charset of the text written: the one asked for; UTF-8 for a terminal, which shows
// UTF-8; otherwise the settings file's.
PageCharset charsetOf(const TextArgs& a) {
    if (a.charset) return *a.charset;
    if ((a.output.empty() || a.output == "-") && ::isatty(1)) return PageCharset::Utf8;
    const std::optional<ConversionSettings> settings = SettingsFor({});
    return settings ? settings->charset : PageCharset::Windows1251;
}

int runText(std::span<char*> args) {
    std::string why;
    const std::optional<TextArgs> a = parseArgs(args, why);
    if (!a) return badUsage(why);
    if (a->help) {
        std::printf(
            "Usage: vantorel-convert %s\n"
            "Reads an HTML page (standard input when INPUT is \"-\" or absent), keeps the\n"
            "text between the tags of its body and writes it to OUTPUT or standard output.\n"
            "A page in UTF-8 (a byte-order mark, UTF-8 characters or a META declaration\n"
            "saying utf-8) is read as well as one in Windows-1251. The text is written in\n"
            "the charset --charset names; without it, in UTF-8 to a terminal and otherwise\n"
            "in the charset of the settings file (\"Кодировка страниц\", Windows-1251\n"
            "unless it says UTF-8).\n",
            kUsage);
        return kDone;
    }
    const PageCharset charset = charsetOf(*a);
    auto input = Input::Open(a->input);
    if (!input) return kFailed;
    // A UTF-8 page is read as the desktop program opens it, into Windows-1251.
    const std::optional<std::string> decoded = Windows1251PageOf(input->bytes());
    if (decoded) input->release();
    // The page is read as an HTML file is opened, every line ended by CR LF, but the lines
    // are joined on the way out, piece by piece, so the page is never copied. The tags that
    // make a page HTML hold no line break and a joined page has the same first character,
    // so the bytes as they are give the joined page's answer.
    const std::string_view page = decoded ? std::string_view(*decoded) : input->bytes();
    if (!IsHtmlText(page)) {
        SayRefused(a->input, kNotHtmlMessage);
        return kRefused;
    }
    // The text is written as it is found, piece by piece through one buffer, so it is never
    // held whole.
    const auto produce = [page, charset](PageSink& sink) {
        CharsetWriter text(sink, charset, DocumentKind::Text);
        ForEachTextSpanJoiningLines(page, [&text](std::string_view piece) { text.write(piece); });
        text.finish();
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
