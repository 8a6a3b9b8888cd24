#include "cli/cli.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <vector>

#include "core/files.h"
#include "core/locations.h"

namespace vantorel::cli {
namespace {

std::vector<const Subcommand*>& registry() {
    static std::vector<const Subcommand*> all;
    return all;
}

}  // namespace

Subcommand::Subcommand(const char* n, const char* u, Run r) : name(n), usage(u), run(r) {
    registry().push_back(this);
}

void Say(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
}

void SayError(std::string_view message) { Say("vantorel-convert: " + std::string(message)); }

namespace {

bool isStandard(std::string_view file) { return file.empty() || file == "-"; }

}  // namespace

std::string NotReadMessage(std::string_view file, int error) {
    if (isStandard(file)) return "Не удалось прочитать стандартный ввод: " + ReadErrorCause(error);
    return CannotReadMessage(file, error);
}

std::string NotWrittenMessage(std::string_view file, int error) {
    if (isStandard(file)) return "Не удалось записать стандартный вывод: " + WriteErrorCause(error);
    return CannotWriteMessage(file, error);
}

void SayNotRead(std::string_view file, int error) { SayError(NotReadMessage(file, error)); }

void SayNotWritten(std::string_view file, int error) { SayError(NotWrittenMessage(file, error)); }

void SayRefused(std::string_view file, std::string_view why) {
    SayError(isStandard(file) ? std::string(why) : std::string(file) + ": " + std::string(why));
}

bool WriteOutput(std::string_view file, std::string_view bytes) {
    // A device or a pipe named as the output (-o /dev/null, a FIFO) is written into.
    int error = 0;
    if (isStandard(file)) {
        if (!WriteAll(1, bytes)) error = errno ? errno : EIO;
    } else {
        error = WriteFile(std::string(file), bytes, NonRegularTarget::WriteInto).error;
    }
    if (error != 0) SayNotWritten(file, error);
    return error == 0;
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

void PrintUsage(std::FILE* out) {
    std::fputs("Usage:\n", out);
    for (const Subcommand* c : registry()) std::fprintf(out, "  vantorel-convert %s\n", c->usage);
    std::fputs("  vantorel-convert --help\n", out);
}

const Subcommand* FindSubcommand(std::string_view name) {
    for (const Subcommand* c : registry())
        if (name == c->name) return c;
    return nullptr;
}

}  // namespace vantorel::cli
