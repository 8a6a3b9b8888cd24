#include "cli/cli.h"

#include <unistd.h>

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

std::string NotFoundMessage(std::string_view file) {
    return "Файл не найден: " + std::string(file);
}

void SayNotRead(std::string_view file, ReadStatus status) {
    switch (status) {
        case ReadStatus::Ok:
            break;
        case ReadStatus::Missing:
            Say(NotFoundMessage(file));
            break;
        case ReadStatus::IsDirectory:
            Say("Это папка, а не файл: " + std::string(file));
            break;
        case ReadStatus::Unreadable:
            Say(CannotReadMessage(file));
            break;
    }
}

std::optional<std::string> ReadInput(std::string_view name) {
    if (name.empty() || name == "-") {
        std::string bytes;
        char buffer[1 << 16];
        for (;;) {
            const ssize_t n = ::read(0, buffer, sizeof buffer);
            if (n == 0) break;
            if (n < 0) {
                Say(kStandardInputUnreadable);
                return std::nullopt;
            }
            bytes.append(buffer, static_cast<size_t>(n));
        }
        return bytes;
    }
    ReadResult r = ReadFileBytes(std::string(name));
    if (r.status == ReadStatus::Ok) return std::move(r.bytes);
    SayNotRead(name, r.status);
    return std::nullopt;
}

void SayNotWritten(std::string_view file) {
    if (file.empty() || file == "-")
        Say(kStandardOutputUnwritable);
    else
        Say(CannotWriteMessage(file));
}

bool WriteOutput(std::string_view file, std::string_view bytes) {
    // A device or a pipe named as the output (-o /dev/null, a FIFO) is written into.
    const bool written =
        file.empty() || file == "-"
            ? WriteAll(1, bytes)
            : WriteFile(std::string(file), bytes, NonRegularTarget::WriteInto).ok();
    if (!written) SayNotWritten(file);
    return written;
}

ConversionSettings SettingsFor(std::string_view settingsFile) {
    if (!settingsFile.empty()) return LoadSettings(std::string(settingsFile));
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
