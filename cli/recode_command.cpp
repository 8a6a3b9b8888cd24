// SPDX-License-Identifier: GPL-2.0-or-later
// vantorel-convert recode: a text from a Cyrillic code page, Windows-1251 or UTF-8, to
// Windows-1251 or to UTF-8.
#include <optional>
#include <string>
#include <string_view>

#include "cli/cli.h"
#include "cli/input.h"
#include "convert/recode.h"
#include "core/code_pages.h"
#include "core/cp1251.h"

namespace vantorel::cli {
namespace {

// What --from names: a code page of the table of names, or recognising it from the text.
struct Source {
    const NamedCodePage* named = nullptr;  // null for auto
};

constexpr std::string_view kAuto = "auto";

std::optional<Source> sourceNamed(std::string_view name) {
    if (const NamedCodePage* named = CodePageNamed(name)) return Source{named};
    if (name == kAuto) return Source{};
    return std::nullopt;
}

// "windows-1251, utf-8, cp866, koi8-r, mac-cyrillic, iso-8859-5 или auto", the first name of
// each code page.
std::string sourceWords() {
    std::string words;
    for (const NamedCodePage& row : kCodePageNames) words.append(row.names[0]) += ", ";
    words.resize(words.size() - 2);
    return words + " или " + std::string(kAuto);
}

const std::string kWords = sourceWords();
const std::string kFromHelp =
    "кодировка текста: " + kWords + " (и другие имена из vantorel-convert --help)";
const std::string kAbout =
    "Перекодирует текст из КОДИРОВКИ в Windows-1251 (или в UTF-8 с --to utf-8) байт за "
    "байтом, не трогая концов строк. КОДИРОВКА — любая из названных в vantorel-convert --help "
    "или auto: auto узнаёт кодировку сама и оставляет как есть Windows-1251 и всё, что узнать "
    "не удалось. Когда ВХОД не задан или равен -, текст читается со стандартного ввода; без -o "
    "текст идёт на стандартный вывод.";

const Option kOptions[] = {
    {"from", 0, "КОДИРОВКА", kFromHelp.c_str()},
    {"to", 0, "КОДИРОВКА", "кодировка того, что пишется: windows-1251 (без --to) или utf-8"},
    kTextOutputOption,
};

// The bytes in Windows-1251 as given, line ends untouched.
void recodeToWindows1251(std::string& bytes, const Source& source) {
    if (!source.named) {
        // As a text file is read: UTF-8 converted, a recognised code page converted, and
        // Windows-1251, ASCII or anything unrecognised left as it is.
        DecodeTextBytes(bytes, true);
        return;
    }
    switch (source.named->kind) {
        case NamedCodePage::Windows1251:
            break;
        case NamedCodePage::Utf8:
            bytes = Utf8TextToCp1251(bytes);
            break;
        case NamedCodePage::Cyrillic:
            RecodeToWindows1251(bytes, source.named->cyrillic);
            break;
    }
}

// The same in UTF-8: every character kept, whichever code page it came from; what auto does
// not recognise is taken for Windows-1251, as the program takes it.
std::string recodedToUtf8(const std::string& bytes, const Source& source) {
    NamedCodePage::Kind kind = source.named ? source.named->kind : NamedCodePage::Windows1251;
    CodePage page = source.named ? source.named->cyrillic : CodePage{};
    if (!source.named) {
        if (IsUtf8Text(bytes)) {
            kind = NamedCodePage::Utf8;
        } else if (const TextEncoding found = RecogniseEncoding(bytes);
                   found.kind == TextEncoding::CyrillicPage) {
            kind = NamedCodePage::Cyrillic;
            page = found.page;
        }
    }
    switch (kind) {
        case NamedCodePage::Windows1251:
            return Cp1251ToUtf8(bytes);
        case NamedCodePage::Utf8:
            return Utf8TextToUtf8(bytes);
        case NamedCodePage::Cyrillic:
            return RecodedToUtf8(bytes, page);
    }
    return bytes;
}

int run(const Arguments& args) {
    std::optional<Source> source;
    std::optional<PageCharset> to;
    std::string input, output;
    for (const Arguments::Given& given : args.options) {
        const std::string_view name = given.option->name;
        if (name == kTextOutputOption.name) {
            output = given.value;
        } else if (name == "to") {
            if (const auto status = TakeCharset(given, to)) return *status;
        } else if (!(source = sourceNamed(given.value))) {
            return SayBadValue(given.written, given.value, kWords);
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
    // Windows-1251 without --to, as scripts written for the program's menu expect.
    if (to == PageCharset::Utf8)
        bytes = recodedToUtf8(bytes, *source);
    else
        recodeToWindows1251(bytes, *source);
    return WriteOutput(output, bytes) ? kDone : kFailed;
}

const Subcommand kRecode("recode", "--from=КОДИРОВКА [ПАРАМЕТР]... [ВХОД|-]",
                         "текст из DOS, KOI, Mac, ISO или UTF-8 в Windows-1251 или UTF-8",
                         kAbout.c_str(), kOptions, run);

}  // namespace
}  // namespace vantorel::cli
