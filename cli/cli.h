// vantorel-convert: shared pieces of the subcommands.
//
// Exit codes: 0 done, 1 refused by the program's rules, 2 bad usage or a file that cannot be
// read or written. Messages go to standard error as the program's own Russian texts.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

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

// Prints a message line to standard error.
void Say(std::string_view text);

inline constexpr std::string_view kStandardInputUnreadable =
    "Не удалось прочитать стандартный ввод";
inline constexpr std::string_view kStandardOutputUnwritable =
    "Не удалось записать стандартный вывод";

// The message for a named file that is not there.
std::string NotFoundMessage(std::string_view file);

// Says why the named file could not be read, for a status other than Ok.
void SayNotRead(std::string_view file, ReadStatus status);

// Reads input ("-" or empty for standard input) as bytes. On failure says why and returns
// nothing.
std::optional<std::string> ReadInput(std::string_view name);

// Writes output to the file as WriteFile does, straight into a device or a pipe, or to
// standard output when file is empty or "-". On failure says so and returns false.
bool WriteOutput(std::string_view file, std::string_view bytes);

// Says that output could not be written: to the file, or to standard output when file is
// empty or "-".
void SayNotWritten(std::string_view file);

// The settings a conversion uses: the given file, or the desktop program's settings file,
// or the defaults. Never writes a settings file.
ConversionSettings SettingsFor(std::string_view settingsFile);

// Prints the usage of every subcommand to out.
void PrintUsage(std::FILE* out);

}  // namespace vantorel::cli
