// vantorel-convert recode: a text from a Cyrillic code page, or UTF-8, to Windows-1251.
#include <optional>
#include <string>
#include <string_view>

#include "cli/cli.h"
#include "convert/recode.h"

namespace vantorel::cli {
namespace {

enum class Source { Dos, Koi, Mac, Iso, Utf8, Auto };

std::optional<Source> sourceNamed(std::string_view name) {
    if (name == "dos") return Source::Dos;
    if (name == "koi") return Source::Koi;
    if (name == "mac") return Source::Mac;
    if (name == "iso") return Source::Iso;
    if (name == "utf8") return Source::Utf8;
    if (name == "auto") return Source::Auto;
    return std::nullopt;
}

// The bytes as given, line ends untouched.
void recode(std::string& bytes, Source source) {
    switch (source) {
        case Source::Dos:
            RecodeToWindows1251(bytes, CodePage::Dos);
            break;
        case Source::Koi:
            RecodeToWindows1251(bytes, CodePage::Koi);
            break;
        case Source::Mac:
            RecodeToWindows1251(bytes, CodePage::Mac);
            break;
        case Source::Iso:
            RecodeToWindows1251(bytes, CodePage::Iso);
            break;
        case Source::Utf8:
            bytes = Utf8TextToCp1251(bytes);
            break;
        // As a text file is read: UTF-8 converted, a recognised code page converted, and
        // Windows-1251, ASCII or anything unrecognised left as it is.
        case Source::Auto:
            DecodeTextBytes(bytes, true);
            break;
    }
}

int usage(std::string_view why) {
    Say("vantorel-convert recode: " + std::string(why));
    Say("usage: vantorel-convert recode --from dos|koi|mac|iso|utf8|auto [INPUT|-] [-o OUTPUT]");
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
    std::optional<std::string> bytes = ReadInput(input);
    if (!bytes) return kFailed;
    recode(*bytes, *source);
    return WriteOutput(output, *bytes) ? kDone : kFailed;
}

const Subcommand kRecode("recode", "recode --from dos|koi|mac|iso|utf8|auto [INPUT|-] [-o OUTPUT]",
                         run);

}  // namespace
}  // namespace vantorel::cli
