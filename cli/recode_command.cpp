// SPDX-License-Identifier: GPL-2.0-or-later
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

// "dos, koi, mac, iso, utf8 или auto", the words from the registry.
std::string sourceWords() {
    std::string words;
    for (const CodePageInfo& row : CyrillicCodePages()) words.append(row.commandLineWord) += ", ";
    return words + "utf8 или auto";
}

const std::string kWords = sourceWords();
const std::string kFromHelp = "кодировка текста: " + kWords;
const std::string kAbout =
    "Перекодирует текст из КОДИРОВКИ в Windows-1251 байт за байтом, не трогая концов "
    "строк. КОДИРОВКА: " +
    kWords +
    "; auto узнаёт кодировку сама и оставляет как есть Windows-1251 и всё, что узнать "
    "не удалось. Когда ВХОД не задан или равен -, текст читается со стандартного ввода; без -o "
    "текст идёт на стандартный вывод.";

const Option kOptions[] = {
    {"from", 0, "КОДИРОВКА", kFromHelp.c_str()},
    kTextOutputOption,
};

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

int run(const Arguments& args) {
    std::optional<Source> source;
    std::string input, output;
    for (const auto& [option, value, written] : args.options) {
        if (std::string_view(option->name) == "output") {
            output = value;
        } else if (!(source = sourceNamed(value))) {
            return SayBadValue(written, value, kWords);
        }
    }
    if (!source) return SayMissingOption("recode", "--from");
    if (const auto status = OneInput("recode", args, input)) return *status;
    // Re-encoding a file in place is a use: the file is read whole before it is replaced.
    if (const auto status = RefuseOutput(input, output, OutputOverInput::Allowed)) return *status;
    std::string bytes;
    {
        std::optional<Input> in = Input::Open(input);
        if (!in) return kFailed;
        bytes = in->bytes();
    }
    recode(bytes, *source);
    return WriteOutput(output, bytes) ? kDone : kFailed;
}

const Subcommand kRecode("recode", "--from=КОДИРОВКА [ПАРАМЕТР]... [ВХОД|-]",
                         "текст из DOS, KOI, Mac, ISO или UTF-8 в Windows-1251", kAbout.c_str(),
                         kOptions, run);

}  // namespace
}  // namespace vantorel::cli
