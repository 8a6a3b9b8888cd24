// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/cli.h"

#include <fcntl.h>
#include <getopt.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "cli/input.h"
#include "convert/recode.h"
#include "core/code_pages.h"
#include "core/cp1251.h"
#include "core/files.h"
#include "core/locations.h"
#include "core/threads.h"

namespace vantorel::cli {
namespace {

std::vector<const Subcommand*>& registry() {
    static std::vector<const Subcommand*> all;
    return all;
}

}  // namespace

Subcommand::Subcommand(const char* n, const char* u, const char* s, const char* a,
                       std::span<const Option> o, Run r)
    : name(n), usage(u), summary(s), about(a), options(o), run(r) {
    registry().push_back(this);
}

void Say(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
}

void SayError(std::string_view message) { Say("vantorel-convert: " + std::string(message)); }

namespace {

// The length of the character at name[i] that may be shown as it is, or 0 for a byte to
// escape: a control character (C0, DEL, or C1 in UTF-8) or a byte that is not UTF-8.
size_t showableAt(std::string_view name, size_t i) {
    const auto b = static_cast<unsigned char>(name[i]);
    if (b < 0x20 || b == 0x7F) return 0;
    if (b < 0x80) return 1;
    char32_t ch = 0;
    const size_t n = DecodeUtf8Char(name, i, ch);
    return ch >= 0x80 && ch < 0xA0 ? 0 : n;
}

// The escape of one byte inside $'...': the letters bash knows, otherwise three octal digits.
void appendEscape(std::string& out, unsigned char b) {
    static constexpr std::string_view kLetters = "abtnvfr";  // 7 to 13
    out += '\\';
    if (b >= 7 && b <= 13) {
        out += kLetters[b - 7];
        return;
    }
    out += static_cast<char>('0' + (b >> 6));
    out += static_cast<char>('0' + ((b >> 3) & 7));
    out += static_cast<char>('0' + (b & 7));
}

}  // namespace

std::string Shown(std::string_view name) {
    size_t i = 0;
    while (i < name.size() && showableAt(name, i) != 0) i += showableAt(name, i);
    if (i == name.size()) return std::string(name);
    // Runs that may be shown go between single quotes, each ' as '\''; runs to escape go
    // into $'...'.
    std::string out;
    for (i = 0; i < name.size();) {
        if (showableAt(name, i) == 0) {
            out += "$'";
            for (; i < name.size() && showableAt(name, i) == 0; ++i)
                appendEscape(out, static_cast<unsigned char>(name[i]));
            out += '\'';
            continue;
        }
        out += '\'';
        for (size_t n; i < name.size() && (n = showableAt(name, i)) != 0; i += n) {
            if (name[i] == '\'')
                out += "'\\''";
            else
                out.append(name.substr(i, n));
        }
        out += '\'';
    }
    return out;
}

namespace {

bool isStandard(std::string_view file) { return file.empty() || file == "-"; }

}  // namespace

std::string NotReadMessage(std::string_view file, int error) {
    if (isStandard(file)) return "Не удалось прочитать стандартный ввод: " + ReadErrorCause(error);
    return CannotReadMessage(Shown(file), error);
}

std::string NotWrittenMessage(std::string_view file, int error) {
    if (isStandard(file)) return "Не удалось записать стандартный вывод: " + WriteErrorCause(error);
    return CannotWriteMessage(Shown(file), error);
}

void SayNotRead(std::string_view file, int error) { SayError(NotReadMessage(file, error)); }

void SayNotWritten(std::string_view file, int error) { SayError(NotWrittenMessage(file, error)); }

int SayOutputIsInput(std::string_view output) {
    SayError(CannotWriteMessage(Shown(output)) + ": это входной файл");
    return kFailed;
}

namespace {

// EACCES for a named output that is write-protected, otherwise 0. Replacing a file needs only
// the folder's permission, so without this a read-only page would be replaced.
int protectedOutput(std::string_view file) {
    return !isStandard(file) && IsWriteProtected(std::string(file)) ? EACCES : 0;
}

// True when input (standard input when empty or "-") and output are one regular file.
bool isSameRegularFile(std::string_view input, std::string_view output) {
    struct stat out {};
    struct stat in {};
    if (::stat(std::string(output).c_str(), &out) != 0 || !S_ISREG(out.st_mode)) return false;
    const int got = isStandard(input) ? ::fstat(0, &in) : ::stat(std::string(input).c_str(), &in);
    return got == 0 && S_ISREG(in.st_mode) && in.st_dev == out.st_dev && in.st_ino == out.st_ino;
}

}  // namespace

std::optional<int> RefuseOutput(std::string_view input, std::string_view output,
                                OutputOverInput overInput) {
    if (isStandard(output)) return std::nullopt;
    if (overInput == OutputOverInput::Refused && isSameRegularFile(input, output))
        return SayOutputIsInput(output);
    if (const int error = protectedOutput(output)) {
        SayNotWritten(output, error);
        return kFailed;
    }
    return std::nullopt;
}

void SayRefused(std::string_view file, std::string_view why) {
    SayError(isStandard(file) ? std::string(why) : Shown(file) + ": " + std::string(why));
}

bool WriteOutput(std::string_view file, std::string_view bytes) {
    // A device or a pipe named as the output (-o /dev/null, a FIFO) is written into.
    int error = 0;
    if (isStandard(file)) {
        if (!WriteAll(1, bytes)) error = errno ? errno : EIO;
    } else {
        error = protectedOutput(file);
        if (error == 0)
            error = WriteFile(std::string(file), bytes, NonRegularTarget::WriteInto).error;
    }
    if (error != 0) SayNotWritten(file, error);
    return error == 0;
}

namespace {

// Where the gathered pieces go: a descriptor, or a staged file. After a failed write it takes
// nothing more; error() is its cause.
class OutputTarget final : public PageSink {
public:
    explicit OutputTarget(int fd) : fd_(fd) {}
    explicit OutputTarget(StagedFile& file) : file_(&file) {}
    void write(std::string_view bytes) override {
        if (error_ != 0 || bytes.empty()) return;
        if (file_ != nullptr) {
            error_ = file_->append(bytes).error;
            return;
        }
        errno = 0;  // a descriptor that takes nothing more sets none
        if (!WriteAll(fd_, bytes)) error_ = errno ? errno : EIO;
    }
    int error() const { return error_; }

private:
    int fd_ = -1;
    StagedFile* file_ = nullptr;
    int error_ = 0;
};

int streamTo(OutputTarget& target, const std::function<void(PageSink&)>& produce) {
    GatheringSink sink(target);
    produce(sink);
    sink.flush();
    return target.error();
}

}  // namespace

std::optional<int> TakeJobs(const Arguments::Given& given, std::optional<unsigned>& jobs) {
    unsigned n = 0;
    const std::string& v = given.value;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size() || n == 0 || n > kMostJobs)
        return SayBadValue(given.written, given.value, "число от 1 до 256");
    jobs = n;
    return std::nullopt;
}

StreamThreads ConversionThreads(size_t bytes, std::optional<unsigned> jobs) {
    const unsigned threads = jobs ? *jobs : DecodingThreads();
    // A quarter of a megabyte at least: the pieces under way then take few fresh pages of
    // memory, whose cost would eat up what sharing the work saves. A megabyte at most: the
    // slots then hold a few tens of megabytes.
    return {threads, ChunkLengthFor(bytes, threads, size_t{256} << 10, size_t{1} << 20)};
}

int StreamOutput(const std::string& output, const std::function<void(PageSink&)>& produce) {
    if (isStandard(output)) {
        OutputTarget out(1);
        return streamTo(out, produce);
    }
    if (const int error = protectedOutput(output)) return error;
    StagedFile staged;
    WriteResult result = staged.stage(output, {});
    if (result.error == kNotRegularFile) {
        const int fd = ::open(output.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) return errno;
        OutputTarget out(fd);
        int error = streamTo(out, produce);
        if (::close(fd) != 0 && error == 0 && errno != EINTR) error = errno;
        return error;
    }
    if (!result.ok()) return result.error;
    // A mapped input that shrinks meanwhile ends the program: the file goes with it.
    DiscardOnLostInput(&staged);
    OutputTarget out(staged);
    result = {streamTo(out, produce)};
    DiscardOnLostInput(nullptr);
    if (result.ok()) result = staged.commit();
    return result.error;
}

std::optional<ConversionSettings> SettingsFor(std::string_view settingsFile) {
    if (!settingsFile.empty()) {
        const ReadResult read = ReadFileBytes(std::string(settingsFile));
        if (!read.ok()) {
            SayNotRead(settingsFile, read.error);
            return std::nullopt;
        }
        return SettingsFromFileText(read.bytes);
    }
    // Only read: the user's folders are not made for it.
    const auto file = Locations::ForRunningProgram().settingsFile;
    return file.empty() ? DefaultSettings() : LoadSettings(file);
}

int SayUnknownOption(std::string_view verb, std::string_view option) {
    const std::string name = Shown(option.substr(0, option.find('=')));
    SayError("Неизвестный параметр " + name + ": " +
             (verb.empty() ? std::string("перед командой бывают только --help и --version")
                           : "у команды " + std::string(verb) + " такого нет"));
    return kFailed;
}

int SayBadValue(std::string_view option, std::string_view value, std::string_view expected) {
    SayError("Неверное значение параметра " + std::string(option) + " " + Shown(value) +
             ": нужно " + std::string(expected));
    return kFailed;
}

int SayMissingOption(std::string_view verb, std::string_view option) {
    SayError("Не задан параметр " + std::string(option) + ": без него команда " +
             std::string(verb) + " не работает");
    return kFailed;
}

int SayExtraInput(std::string_view verb, std::string_view name) {
    SayError("Лишний входной файл " + Shown(name) + ": команда " + std::string(verb) +
             " читает один файл");
    return kFailed;
}

namespace {

// The codeset a locale name names: "UTF-8" of "ru_RU.UTF-8@euro"; empty for none.
std::string_view codesetOf(std::string_view locale) {
    const size_t dot = locale.find('.');
    if (dot == std::string_view::npos) return {};
    const std::string_view codeset = locale.substr(dot + 1);
    return codeset.substr(0, codeset.find('@'));
}

bool namesUtf8(std::string_view codeset) {
    const NamedCodePage* named = CodePageNamed(codeset);
    return named && named->kind == NamedCodePage::Utf8;
}

}  // namespace

bool LocaleIsUtf8() {
    // Looked up, not set: the program's own formatting stays in the C locale.
    if (const locale_t locale = ::newlocale(LC_CTYPE_MASK, "", locale_t{})) {
        const bool utf8 = namesUtf8(::nl_langinfo_l(CODESET, locale));
        ::freelocale(locale);
        return utf8;
    }
    // A locale that is not installed still says what the terminal speaks.
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return namesUtf8(codesetOf(value));
    }
    return false;
}

std::optional<int> TakeCharset(const Arguments::Given& given, std::optional<PageCharset>& charset) {
    const NamedCodePage* named = CodePageNamed(given.value);
    if (!named || named->kind == NamedCodePage::Cyrillic)
        return SayBadValue(given.written, given.value, "windows-1251 или utf-8");
    charset = named->kind == NamedCodePage::Utf8 ? PageCharset::Utf8 : PageCharset::Windows1251;
    return std::nullopt;
}

std::optional<int> ConversionOptions::take(const Arguments::Given& given) {
    const std::string_view name = given.option->name;
    if (name == kSettingsOption.name) {
        settingsFile = given.value;
    } else if (name == kBlankLinesOption.name) {
        paragraphs = ParagraphConvention::Blank;
    } else if (name == kParagraphsOption.name) {
        if (given.value == "auto")
            paragraphs = ParagraphConvention::Auto;
        else if (given.value == "indent")
            paragraphs = ParagraphConvention::Indent;
        else if (given.value == "blank")
            paragraphs = ParagraphConvention::Blank;
        else
            return SayBadValue(given.written, given.value, "auto, indent или blank");
    } else if (name == kTypographyOption.name) {
        typography = true;
    } else if (name == kEscapeOption.name) {
        escape = true;
    } else if (name == kTemplateOption.name) {
        if (given.value == "classic")
            pageKind = PageKind::Classic;
        else if (given.value == "html5")
            pageKind = PageKind::Html5;
        else
            return SayBadValue(given.written, given.value, "classic или html5");
    } else if (name == kTocOption.name) {
        toc = true;
    } else {
        return TakeCharset(given, charset);
    }
    return std::nullopt;
}

std::optional<ConversionSettings> ConversionOptions::settings() const {
    std::optional<ConversionSettings> s = SettingsFor(settingsFile);
    if (!s) return std::nullopt;
    if (charset) s->charset = *charset;
    if (paragraphs) s->paragraphs = *paragraphs;
    s->typography = s->typography || typography;
    s->escape = s->escape || escape;
    if (pageKind) s->pageKind = *pageKind;
    s->toc = s->toc || toc;
    return s;
}

std::optional<int> OneInput(std::string_view verb, const Arguments& args, std::string& input) {
    if (args.operands.size() > 1) return SayExtraInput(verb, args.operands[1]);
    input = args.operands.empty() ? std::string() : args.operands.front();
    return std::nullopt;
}

namespace {

constexpr Option kHelp{"help", 'h', nullptr, "показать эту справку и выйти"};

// A switch given a value: "--help=1".
int sayValueNotTaken(std::string_view written) {
    const std::string name(written.substr(0, written.find('=')));
    SayError("Лишнее значение параметра " + Shown(written) + ": у " + Shown(name) +
             " значения не бывает");
    return kFailed;
}

// The verbs' names as a sentence: "html, text, recode и batch".
std::string verbList() {
    std::string list;
    const auto& all = registry();
    for (size_t i = 0; i < all.size(); ++i) {
        if (i > 0) list += i + 1 == all.size() ? " и " : ", ";
        list += all[i]->name;
    }
    return list;
}

// Characters, not bytes, of UTF-8 text.
size_t widthOf(std::string_view text) {
    size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Prints text from column indent on, broken between words before column 80.
void printWrapped(std::string_view text, size_t indent, size_t column) {
    constexpr size_t kLine = 79;
    while (!text.empty()) {
        const size_t end = std::min(text.find(' '), text.size());
        const std::string_view word = text.substr(0, end);
        if (column > indent && column + 1 + widthOf(word) > kLine) {
            std::printf("\n%*s", static_cast<int>(indent), "");
            column = indent;
        } else if (column > indent) {
            std::fputc(' ', stdout);
            ++column;
        }
        std::fwrite(word.data(), 1, word.size(), stdout);
        column += widthOf(word);
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    std::fputc('\n', stdout);
}

// "  -o, --output=ФАЙЛ" or "      --settings=ФАЙЛ".
std::string optionColumn(const Option& o) {
    std::string left = o.letter ? std::string("  -") + o.letter + ", --" : "      --";
    left += o.name;
    if (o.value) (left += '=') += o.value;
    return left;
}

void printVerbHelp(const Subcommand& verb) {
    std::printf("Использование: vantorel-convert %s %s\n", verb.name, verb.usage);
    for (std::string_view about = verb.about; !about.empty();) {
        const size_t end = std::min(about.find('\n'), about.size());
        printWrapped(about.substr(0, end), 0, 0);
        about.remove_prefix(std::min(end + 1, about.size()));
    }
    std::puts("\nПараметры:");
    std::vector<const Option*> options;
    for (const Option& o : verb.options) options.push_back(&o);
    options.push_back(&kHelp);
    size_t width = 0;
    for (const Option* o : options) width = std::max(width, widthOf(optionColumn(*o)));
    for (const Option* o : options) {
        const std::string left = optionColumn(*o);
        std::printf("%s%*s", left.c_str(), static_cast<int>(width + 2 - widthOf(left)), "");
        printWrapped(o->help, width + 2, width + 2);
    }
}

// The table of code-page names, a line a code page: "  cp866         ibm866, dos, 866".
void printCodePages() {
    size_t width = 0;
    for (const NamedCodePage& row : kCodePageNames) width = std::max(width, row.names[0].size());
    for (const NamedCodePage& row : kCodePageNames) {
        std::string line = "  " + std::string(row.names[0]);
        line.resize(width + 4, ' ');
        for (size_t i = 1; i < row.names.size() && !row.names[i].empty(); ++i)
            (line += i > 1 ? ", " : "") += row.names[i];
        std::puts(line.c_str());
    }
}

void printProgramHelp() {
    std::puts(
        "Использование: vantorel-convert КОМАНДА [ПАРАМЕТР]... [ФАЙЛ]...\n"
        "Превращает русский текст в страницы HTML программы Vantorel и обратно.\n"
        "\n"
        "Команды:");
    size_t width = 0;
    for (const Subcommand* c : registry()) width = std::max(width, std::strlen(c->name));
    for (const Subcommand* c : registry())
        std::printf("  %-*s  %s\n", static_cast<int>(width), c->name, c->summary);
    std::puts("");
    for (const Subcommand* c : registry())
        std::printf("  vantorel-convert %s %s\n", c->name, c->usage);
    std::puts(
        "  vantorel-convert КОМАНДА --help   справка о команде\n"
        "  vantorel-convert --version        версия программы\n"
        "\n"
        "Кодировки (--from, --to, --charset), буквы в любом регистре:");
    printCodePages();
    std::puts(
        "--to и --charset берут windows-1251 и utf-8, --from — любую или auto.\n"
        "\n"
        "Страницы и тексты пишутся в Windows-1251, а в UTF-8 — когда так сказано в файле\n"
        "настроек («Кодировка страниц») или задан --charset utf-8 (--to utf-8); text\n"
        "пишет UTF-8 и тогда, когда локаль в UTF-8. Читается и UTF-8. -o заменяет файл\n"
        "атомарно, но не защищённый от записи и не входной файл (recode перекодирует и на\n"
        "месте).\n"
        "Настройки берутся из файла vtrl.ini программы Vantorel и никогда не пишутся.\n"
        "Код выхода: 0 — готово, 1 — преобразование отказалось по своим правилам,\n"
        "2 — неверный вызов или файл, который не удалось прочитать или записать.");
}

// Reads the options of verb from args (args[0] being the verb's name) with getopt_long: long
// options as --name=value or --name value, letters as -j8 or -j 8, options and operands in
// any order whatever POSIXLY_CORRECT says, "--" ending the options. A long option is known by its
// whole name only, so a script keeps working when options are added. Returns the status to end with
// when the arguments make no run: the help printed, or a usage error said.
std::optional<int> parse(const Subcommand& verb, std::span<char*> args, Arguments& out) {
    std::vector<const Option*> options;
    for (const Option& o : verb.options) options.push_back(&o);
    options.push_back(&kHelp);
    // getopt_long gives a letter for a letter, and 256 + the index for a long name.
    constexpr int kLong = 256;
    std::vector<option> longs;
    // '-' hands each operand over in its place (getopt_long would otherwise stop at the first
    // under POSIXLY_CORRECT); ':' reports a missing value apart from an unknown option.
    std::string letters = "-:";
    for (size_t i = 0; i < options.size(); ++i) {
        const Option& o = *options[i];
        longs.push_back({o.name, o.value ? required_argument : no_argument, nullptr,
                         kLong + static_cast<int>(i)});
        if (o.letter) (letters += o.letter) += o.value ? ":" : "";
    }
    longs.push_back({nullptr, 0, nullptr, 0});
    const auto byCode = [&](int code) -> const Option* {
        if (code >= kLong) return options[static_cast<size_t>(code - kLong)];
        for (const Option* o : options)
            if (o->letter == code) return o;
        return nullptr;
    };
    const int argc = static_cast<int>(args.size());
    char** argv = args.data();
    opterr = 0;
    optind = 0;  // glibc: start afresh
    for (;;) {
        const int code = getopt_long(argc, argv, letters.c_str(), longs.data(), nullptr);
        if (code == -1) break;
        if (code == 1) {
            out.operands.emplace_back(optarg);
            continue;
        }
        // The argument just read; with a value of its own after it, the one before.
        const std::string_view last = argv[optind - 1];
        if (code == '?') {
            // An unknown letter (its own code), an unknown long name (0: the argument was
            // read whole), or a long switch given a value (the switch's code).
            if (optopt > 0 && optopt < kLong)
                return SayUnknownOption(verb.name, std::string("-") + static_cast<char>(optopt));
            const Option* o = optopt ? byCode(optopt) : nullptr;
            if (!o || !last.starts_with("--" + std::string(o->name) + "="))
                return SayUnknownOption(verb.name, last);
            return sayValueNotTaken(last);
        }
        const Option* o = byCode(code == ':' ? optopt : code);
        // The option as written: before its value when that is an argument of its own.
        const bool ownValue = code != ':' && o->value && optarg == argv[optind - 1];
        const std::string_view written = ownValue ? argv[optind - 2] : last;
        const bool isLong = written.starts_with("--");
        const std::string name = isLong ? std::string(written.substr(0, written.find('=')))
                                        : std::string("-") + o->letter;
        // A shortened long name is not taken for the whole one.
        if (isLong && name != "--" + std::string(o->name)) return SayUnknownOption(verb.name, name);
        if (code == ':' || (o->value && *optarg == '\0')) {
            SayError("Не задано значение параметра " + Shown(name) + ": нужно " + o->value);
            return kFailed;
        }
        if (o == &kHelp) {
            printVerbHelp(verb);
            return kDone;
        }
        out.options.push_back({o, o->value ? std::string(optarg) : std::string(), name});
    }
    for (int i = optind; i < argc; ++i) out.operands.emplace_back(argv[i]);
    return std::nullopt;
}

const Subcommand* findSubcommand(std::string_view name) {
    for (const Subcommand* c : registry())
        if (name == c->name) return c;
    return nullptr;
}

int runProgram(int argc, char** argv) {
    if (argc < 2) {
        SayError("Не задана команда: есть " + verbList() + " (vantorel-convert --help)");
        return kFailed;
    }
    const std::string_view first = argv[1];
    if (first == "--help" || first == "-h") {
        printProgramHelp();
        return kDone;
    }
    if (first == "--version") {
        std::puts("vantorel-convert " VANTOREL_VERSION);
        return kDone;
    }
    if (first.starts_with("--help=") || first.starts_with("--version="))
        return sayValueNotTaken(first);
    if (first.size() > 1 && first.front() == '-') return SayUnknownOption("", first);
    const Subcommand* verb = findSubcommand(first);
    if (!verb) {
        SayError("Неизвестная команда " + Shown(first) + ": есть " + verbList());
        return kFailed;
    }
    try {
        Arguments args;
        if (const auto status =
                parse(*verb, std::span<char*>(argv + 1, static_cast<size_t>(argc - 1)), args))
            return *status;
        return verb->run(args);
    } catch (const std::bad_alloc&) {
        // Whatever ran out of memory, the program ends with a message, not an abort.
        SayError(kOutOfMemoryCause);
        return kFailed;
    }
}

}  // namespace

int RunProgram(int argc, char** argv) {
    const int status = runProgram(argc, argv);
    // What went to standard output through stdio (help, the version, the batch's report) and
    // could not be written makes the run a failure, and is said whatever else went wrong.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        SayNotWritten("-", errno ? errno : EIO);
        return kFailed;
    }
    return status;
}

}  // namespace vantorel::cli
