// vantorel-convert: shared pieces of the subcommands.
//
// Exit codes: 0 done, 1 refused by the program's rules, 2 bad usage or a file that cannot be
// read or written. Messages go to standard error, one line each, in one form:
// "vantorel-convert: " + the program's text + the name + ": " + the cause, as in
// "vantorel-convert: Не удалось записать файл out.htm: нет прав на запись".
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "convert/text_to_html.h"
#include "core/files.h"
#include "settings/settings.h"

namespace vantorel::cli {

inline constexpr int kDone = 0;
inline constexpr int kRefused = 1;
inline constexpr int kFailed = 2;

// A subcommand: its name, a one-line usage, and its entry point over the arguments after
// the subcommand's name. Each subcommand's file registers itself with a static Subcommand.
struct Subcommand {
    using Run = int (*)(std::span<char*> args);
    Subcommand(const char* name, const char* usage, Run run);
    const char* name;
    const char* usage;
    Run run;
};

// Prints a line to standard error as it is (the usage lines).
void Say(std::string_view text);

// Prints "vantorel-convert: " + message to standard error.
void SayError(std::string_view message);

// The messages for a file (standard input or output when file is empty or "-") that could not
// be read or written, with the cause of error (an errno or kNotRegularFile).
std::string NotReadMessage(std::string_view file, int error);
std::string NotWrittenMessage(std::string_view file, int error);
void SayNotRead(std::string_view file, int error);
void SayNotWritten(std::string_view file, int error);

// A text the conversion refused: "vantorel-convert: " + name + ": " + why, or why alone for
// standard input.
void SayRefused(std::string_view file, std::string_view why);

// Writes output to the file as WriteFile does, straight into a device or a pipe, or to
// standard output when file is empty or "-". On failure says so and returns false.
bool WriteOutput(std::string_view file, std::string_view bytes);

// Streams what produce writes into its sink to output as WriteOutput writes a file: to
// standard output, into a device or a pipe named as the output, or atomically into a file,
// which is replaced only once everything is written and synced. Pieces may be of any size:
// they are gathered into large writes. Returns 0 or the cause of the failure; says nothing.
int StreamOutput(const std::string& output, const std::function<void(PageSink&)>& produce);

// The settings a conversion uses: the given file, or the desktop program's settings file,
// or the defaults. A file given on the command line must be read: one that cannot be (not
// there, a folder, a FIFO or a device, too large) is a mistake to report, not a reason to
// fall back on other values silently, so it is said and nothing is returned. Never writes a
// settings file.
std::optional<ConversionSettings> SettingsFor(std::string_view settingsFile);

// The options of html and batch that turn on the settings for texts of today over what the
// settings file says.
struct TextOptionFlags {
    bool blankLines = false, typography = false, escape = false;
    // Takes an argument that is one of the options; false for any other.
    bool take(std::string_view argument);
    void applyTo(ConversionSettings& s) const;
};

// Their lines of a subcommand's help.
inline constexpr const char* kTextOptionsHelp =
    "  --blank-lines  paragraphs are separated by empty lines\n"
    "  --typography   typographic quotes, dashes and ellipses\n"
    "  --escape       \"<\", \">\" and \"&\" of the text written as &lt; &gt; &amp;\n";

// Prints the usage of every subcommand to out.
void PrintUsage(std::FILE* out);

}  // namespace vantorel::cli
