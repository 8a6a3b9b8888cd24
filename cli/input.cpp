// SPDX-License-Identifier: GPL-2.0-or-later
#include "cli/input.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "cli/cli.h"
#include "core/files.h"
#include "core/memory.h"
#include "core/threads.h"

namespace vantorel::cli {
namespace {

// The message written when a mapped file shrinks under the program; built before mapping,
// since a signal handler may only write what is ready.
char gUnreadableMessage[4096];
size_t gUnreadableLength = 0;

// The staged output to discard when the input is lost; see DiscardOnLostInput.
std::atomic<StagedFile*> gLostInputDiscards{nullptr};

extern "C" void onBusError(int) {
    if (::write(2, gUnreadableMessage, gUnreadableLength) < 0) {
    }
    // The fault is met while the text is read, never inside the staged file's own steps.
    if (StagedFile* file = gLostInputDiscards.load()) file->discard();
    ::_exit(kFailed);
}

void guardMapping(std::string_view name) {
    const std::string text = "vantorel-convert: " + NotReadMessage(name, EIO) + "\n";
    gUnreadableLength = std::min(text.size(), sizeof gUnreadableMessage);
    std::memcpy(gUnreadableMessage, text.data(), gUnreadableLength);
    struct sigaction action {};
    action.sa_handler = onBusError;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGBUS, &action, nullptr);
}

// Everything that can still be read from fd; nothing, and the cause in error, on a read error
// and when more comes than MemoryForInput() allows (an input that never ends: /dev/zero, a
// pipe from "yes").
std::optional<std::string> readAll(int fd, int& error) {
    std::string bytes;
    error = ReadAllInto(fd, 0, MemoryForInput(), bytes);
    if (error != 0) return std::nullopt;
    return bytes;
}

// Unmaps a mapped input. The pages of a long one are let go by threads, each a part of them,
// before the mapping goes: one thread alone takes a while for each gigabyte (55 ms where
// eight take 9), as does the end of the program when it unmaps what is left.
void unmap(void* map, size_t length) {
    constexpr size_t kPart = size_t{32} << 20;
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t parts = std::min<size_t>(length / kPart, 8);
    if (parts >= 2) {
        const size_t part = (length / parts + page - 1) / page * page;
        std::atomic<size_t> next{0};
        const auto letGo = [&] {
            for (size_t k; (k = next.fetch_add(1)) < parts;) {
                const size_t from = k * part;
                if (from >= length) continue;
                ::madvise(static_cast<char*>(map) + from, std::min(part, length - from),
                          MADV_DONTNEED);
            }
        };
        const Threads pool = StartThreads(std::min(parts, size_t{UsableCpus()}) - 1, letGo);
        letGo();
    }
    ::munmap(map, length);
}

}  // namespace

std::optional<Input> Input::Open(std::string_view name) {
    const bool standardInput = name.empty() || name == "-";
    int fd = 0;
    if (!standardInput) {
        const std::string path(name);
        std::error_code ec;
        const auto st = std::filesystem::status(path, ec);
        if (ec || !std::filesystem::exists(st)) {
            SayNotRead(path, ENOENT);
            return std::nullopt;
        }
        if (std::filesystem::is_directory(st)) {
            SayNotRead(path, EISDIR);
            return std::nullopt;
        }
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            SayNotRead(path, errno);
            return std::nullopt;
        }
    }

    Input in;
    struct stat sb {};
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (::fstat(fd, &sb) == 0 && S_ISREG(sb.st_mode) && sb.st_size > 0 && at >= 0 &&
        at <= sb.st_size) {
        const auto length = static_cast<size_t>(sb.st_size);
        guardMapping(standardInput ? "-" : name);
        // Its pages are mapped as they are first read, not all here: the threads that share a
        // long text then each bring in their own part.
        void* map = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
        if (map != MAP_FAILED) {
            in.map_ = map;
            in.mapLength_ = length;
            in.bytes_ = std::string_view(static_cast<const char*>(map), length)
                            .substr(static_cast<size_t>(at));
            if (!standardInput) ::close(fd);
            return in;
        }
    }
    // Anything that cannot be mapped (a pipe, a terminal, a device) is read from where it
    // stands; a named one is not opened twice, which a pipe's writer would not survive.
    int error = 0;
    auto bytes = readAll(fd, error);
    if (!standardInput) ::close(fd);
    if (!bytes) {
        SayNotRead(name, error);
        return std::nullopt;
    }
    in.copy_ = std::move(*bytes);
    in.bytes_ = in.copy_;
    return in;
}

Input::Input(Input&& other) noexcept
    : map_(other.map_),
      mapLength_(other.mapLength_),
      copy_(std::move(other.copy_)),
      bytes_(map_ ? other.bytes_ : std::string_view(copy_)) {
    other.map_ = nullptr;
    other.mapLength_ = 0;
    other.bytes_ = {};
}

Input::~Input() { release(); }

void Input::release() {
    if (map_) unmap(map_, mapLength_);
    map_ = nullptr;
    mapLength_ = 0;
    copy_ = std::string();
    bytes_ = {};
}

void DiscardOnLostInput(StagedFile* file) { gLostInputDiscards.store(file); }

}  // namespace vantorel::cli
