// SPDX-License-Identifier: GPL-2.0-or-later
// vantorel-convert: shared pieces of the subcommands.
//
// Exit codes: 0 done, 1 refused by the program's rules, 2 bad usage or a file that cannot be
// read or written. Messages go to standard error, one line each, in one form:
// "vantorel-convert: " + the program's text + the name + ": " + the cause, as in
// "vantorel-convert: Не удалось записать файл out.htm: нет прав на запись"; a name or a word
// from the command line goes in as Shown writes it.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "convert/page_charset.h"
#include "convert/text_to_html.h"
#include "core/files.h"
#include "settings/settings.h"

namespace vantorel::cli {

inline constexpr int kDone = 0;
inline constexpr int kRefused = 1;
inline constexpr int kFailed = 2;

// An option of a verb: its long name, its letter (0 for none), the name of its value
// (nullptr for a switch) and what it does, as --help shows it.
struct Option {
    const char* name;
    char letter;
    const char* value;
    const char* help;
};

// What a verb was given: its options in the order given, each with its value, and the
// operands (the names that are not options).
struct Arguments {
    struct Given {
        const Option* option;
        std::string value;
        std::string written;  // the option as given: "-j" or "--jobs"
    };
    std::vector<Given> options;
    std::vector<std::string> operands;
};

// A verb: its name, the rest of its usage line, a line for the program's --help, what it
// does (for its own --help), its options (--help is added to every verb) and its entry
// point. Each verb's file registers itself with a static Subcommand.
struct Subcommand {
    using Run = int (*)(const Arguments& args);
    Subcommand(const char* name, const char* usage, const char* summary, const char* about,
               std::span<const Option> options, Run run);
    const char* name;
    const char* usage;
    const char* summary;
    const char* about;
    std::span<const Option> options;
    Run run;
};

// Runs the program over its arguments: the verb named first, or --help or --version. The
// status is kFailed when standard output could not take what was printed.
int RunProgram(int argc, char** argv);

// Prints a line to standard error as it is (the usage lines).
void Say(std::string_view text);

// A file name or a word from the command line as messages and the batch's report show it: as
// it is, unless it holds a control character (a line break, ESC) or bytes that are not UTF-8,
// which would break the line or reach the terminal as a control sequence. Such a name is
// quoted as the shell reads it back and as coreutils shows it: "a\nb" as 'a'$'\n''b'.
std::string Shown(std::string_view name);

// Prints "vantorel-convert: " + message to standard error.
void SayError(std::string_view message);

// The messages for a file (standard input or output when file is empty or "-") that could not
// be read or written, with the cause of error (an errno or kNotRegularFile).
std::string NotReadMessage(std::string_view file, int error);
std::string NotWrittenMessage(std::string_view file, int error);
void SayNotRead(std::string_view file, int error);
void SayNotWritten(std::string_view file, int error);

// An output that is the input itself: "vantorel-convert: Не удалось записать файл " + output +
// ": это входной файл". Returns kFailed.
int SayOutputIsInput(std::string_view output);

// Whether a verb that reads input may write the output named, looked at before the input is
// read. A write-protected file (IsWriteProtected: its mode lets no one write it, or this
// process may not) is refused as the batch refuses such a page, root or not. Unless the verb
// rewrites its input in place, so is the input itself under any of its names: a hard or a
// symbolic link, "./a.txt" for "a.txt", the file standard input is redirected from. Only
// regular files are compared: a terminal or a pipe may be both input and output. Standard
// output is always written. Says why and returns kFailed when refused.
enum class OutputOverInput { Refused, Allowed };
std::optional<int> RefuseOutput(std::string_view input, std::string_view output,
                                OutputOverInput overInput);

// A text the conversion refused: "vantorel-convert: " + name + ": " + why, or why alone for
// standard input.
void SayRefused(std::string_view file, std::string_view why);

// Writes output to the file as WriteFile does, straight into a device or a pipe, or to
// standard output when file is empty or "-"; a write-protected file is refused with EACCES,
// whatever the process could do. On failure says so and returns false.
bool WriteOutput(std::string_view file, std::string_view bytes);

// Streams what produce writes into its sink to output as WriteOutput writes a file: to
// standard output, into a device or a pipe named as the output, or atomically into a file,
// which is replaced only once everything is written and synced; a write-protected file is
// refused with EACCES before anything is produced. Pieces may be of any size:
// they are gathered into large writes. Returns 0 or the cause of the failure; says nothing.
int StreamOutput(const std::string& output, const std::function<void(PageSink&)>& produce);

// The --jobs option of html, text and batch: how many threads convert, up to kMostJobs.
inline constexpr unsigned kMostJobs = 256;
inline constexpr Option kJobsOption{"jobs", 'j', "N",
                                    "преобразовывать в N потоков, от 1 до 256 (без -j: по числу "
                                    "доступных процессоров, у html и text не больше 8)"};

// Reads the value of --jobs (1 to 256) into jobs; says and returns kFailed for any other.
std::optional<int> TakeJobs(const Arguments::Given& given, std::optional<unsigned>& jobs);

// How html and text share the work of a text or page of bytes bytes: on jobs threads, or
// without -j on as many as the process has CPUs but eight at most (more gain little, the
// output being written by one); one means no thread beside the program's own. The chunks
// grow with the input, so that a big one is handed between the threads a few hundred times.
StreamThreads ConversionThreads(size_t bytes, std::optional<unsigned> jobs);

// The settings a conversion uses: the given file, or the desktop program's settings file,
// or the defaults. A file given on the command line must be read: one that cannot be (not
// there, a folder, a FIFO or a device, too large) is a mistake to report, not a reason to
// fall back on other values silently, so it is said and nothing is returned. Never writes a
// settings file.
std::optional<ConversionSettings> SettingsFor(std::string_view settingsFile);

// The usage errors, each in one wording, said in the program's message form; each returns
// kFailed, the status of bad usage.
int SayUnknownOption(std::string_view verb, std::string_view option);
int SayBadValue(std::string_view option, std::string_view value, std::string_view expected);
int SayMissingOption(std::string_view verb, std::string_view option);
// A verb that takes at most one input given more: the first name too many.
int SayExtraInput(std::string_view verb, std::string_view name);

// Reads the value of --charset or --to (a name of Windows-1251 or UTF-8 in the table of
// code-page names, kCodePageNames) into charset; says and returns kFailed for any other name.
std::optional<int> TakeCharset(const Arguments::Given& given, std::optional<PageCharset>& charset);

// Whether the user's locale (LC_ALL, LC_CTYPE, LANG) writes UTF-8: as the C library sets it
// up, or, for a locale it does not have installed, as the variable names its codeset
// ("ru_RU.UTF-8", "C.utf8"). The C and POSIX locales do not.
bool LocaleIsUtf8();

// The output option of the verbs that write a text (text and recode).
inline constexpr Option kTextOutputOption{
    "output", 'o', "ФАЙЛ", "записать текст в ФАЙЛ (-: на стандартный вывод, как и без -o)"};

// The options html and batch share: the settings file, the pages' charset and the switches
// that turn on the settings for texts of today over what the settings file says. The rows
// of their option tables:
inline constexpr Option kSettingsOption{"settings", 0, "ФАЙЛ",
                                        "взять настройки из ФАЙЛА, а не из vtrl.ini программы"};
inline constexpr Option kParagraphsOption{
    "paragraphs", 0, "ВИД",
    "как отделены абзацы: auto (распознать по тексту), indent (красная строка) или blank "
    "(пустая строка); без --paragraphs: как в настройках"};
inline constexpr Option kBlankLinesOption{"blank-lines", 0, nullptr,
                                          "то же, что --paragraphs blank"};
inline constexpr Option kTypographyOption{"typography", 0, nullptr,
                                          "типографские кавычки, тире и многоточия"};
inline constexpr Option kEscapeOption{"escape", 0, nullptr,
                                      "«<», «>» и «&» текста пишутся как &lt; &gt; &amp;"};
inline constexpr Option kTemplateOption{
    "template", 0, "ВИД",
    "вид страницы: classic (HTML 4.0, как прежде) или html5 (современная, для телефона); без "
    "--template: как в настройках"};
inline constexpr Option kTocOption{"toc", 0, nullptr,
                                   "оглавление со ссылками на заголовки, когда их три и больше"};

struct ConversionOptions {
    std::string settingsFile;            // empty: the program's settings file or the defaults
    std::optional<PageCharset> charset;  // over the settings' charset
    std::optional<ParagraphConvention> paragraphs;  // over the settings' convention
    bool typography = false, escape = false;
    std::optional<PageKind> pageKind;  // over the settings' page kind
    bool toc = false;

    // Takes one of these options (--charset or any of the rows above); says and returns
    // kFailed for a charset or a paragraph convention it does not know.
    std::optional<int> take(const Arguments::Given& given);
    // The settings of the file with these options over them; nothing when the file given
    // cannot be read, which has been said.
    std::optional<ConversionSettings> settings() const;
};

// The input and output names of a verb that reads one input: the input is the one operand
// or standard input, and an option named "output" names the output. Says and returns
// kFailed when given two inputs.
std::optional<int> OneInput(std::string_view verb, const Arguments& args, std::string& input);

}  // namespace vantorel::cli
