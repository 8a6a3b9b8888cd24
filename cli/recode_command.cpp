// vantorel-convert recode: a text from a Cyrillic code page, or UTF-8, to Windows-1251.
#include <optional>
#include <string>
#include <string_view>

#include "cli/cli.h"
#include "cli/input.h"
#include "convert/recode.h"
#include "core/code_pages.h"

namespace vantorel::cli {
namespace {

// What --from names: a code page of the registry, or one of the command line's own two words.
struct Source {
    enum class Kind { CodePage, Utf8, Auto };
    Kind kind;
    CodePage page = CodePage::Dos;  // for Kind::CodePage
};

std::optional<Source> sourceNamed(std::string_view name) {
    if (const CodePageInfo* row = CodePageNamed(name))
        return Source{Source::Kind::CodePage, row->id};
    if (name == "utf8") return Source{Source::Kind::Utf8};
    if (name == "auto") return Source{Source::Kind::Auto};
    return std::nullopt;
}

// "recode --from dos|koi|mac|iso|utf8|auto [INPUT|-] [-o OUTPUT]", the words from the registry.
std::string usageLine() {
    std::string words;
    for (const CodePageInfo& row : CyrillicCodePages()) words.append(row.commandLineWord) += '|';
    return "recode --from " + words + "utf8|auto [INPUT|-] [-o OUTPUT]";
}

const std::string kUsage = usageLine();

// The bytes as given, line ends untouched.
void recode(std::string& bytes, const Source& source) {
    switch (source.kind) {
        case Source::Kind::CodePage:
            RecodeToWindows1251(bytes, source.page);
            break;
        case Source::Kind::Utf8:
            bytes = Utf8TextToCp1251(bytes);
            break;
        // As a text file is read: UTF-8 converted, a recognised code page converted, and
        // Windows-1251, ASCII or anything unrecognised left as it is.
        case Source::Kind::Auto:
            DecodeTextBytes(bytes, true);
            break;
    }
}

int usage(std::string_view why) {
    Say("vantorel-convert recode: " + std::string(why));
    Say("usage: vantorel-convert " + kUsage);
    return kFailed;
}

int run(std::span<char*> args) {
    std::optional<Source> source;
    std::string input, output;
    bool haveInput = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string_view a = args[i];
        if ((a == "--from" || a == "-o") && i + 1 >= args.size())
            return usage(std::string(a) + " needs a value");
        if (a == "--from") {
            source = sourceNamed(args[++i]);
            if (!source) return usage("unknown code page '" + std::string(args[i]) + "'");
        } else if (a == "-o") {
            output = args[++i];
        } else if (a.size() > 1 && a.front() == '-') {
            return usage("unknown option '" + std::string(a) + "'");
        } else if (haveInput) {
            return usage("more than one input");
        } else {
            input = a;
            haveInput = true;
        }
    }
    if (!source) return usage("--from is required");
    std::string bytes;
    {
        std::optional<Input> in = Input::Open(input);
        if (!in) return kFailed;
        bytes = in->bytes();
    }
    recode(bytes, *source);
    return WriteOutput(output, bytes) ? kDone : kFailed;
}

const Subcommand kRecode("recode", kUsage.c_str(), run);

}  // namespace
}  // namespace vantorel::cli
