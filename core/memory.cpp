// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/memory.h"

#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <limits>
#include <string>

namespace vantorel {
namespace {

constexpr std::size_t kUnknown = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kLeastInputLimit = std::size_t{64} << 20;

std::size_t numberIn(std::string_view text) {
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    return ec == std::errc() && end != text.data() ? n : kUnknown;
}

std::string firstLineOf(const std::string& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// A "Name:   N kB" line of a /proc file, in bytes.
std::size_t kibibytesIn(const char* file, std::string_view name) {
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        if (!line.starts_with(name)) continue;
        const auto digits = line.find_first_of("0123456789");
        if (digits == std::string::npos) return kUnknown;
        const std::size_t kib = numberIn(std::string_view(line).substr(digits));
        return kib == kUnknown ? kUnknown : kib * 1024;
    }
    return kUnknown;
}

// The room under the memory limit of the program's control group (cgroup v2), if it has one.
std::size_t cgroupAvailable() {
    const std::string self = firstLineOf("/proc/self/cgroup");  // "0::/path"
    if (!self.starts_with("0::")) return kUnknown;
    const std::string folder = "/sys/fs/cgroup" + self.substr(3);
    const std::size_t limit = numberIn(firstLineOf(folder + "/memory.max"));  // "max": unknown
    if (limit == kUnknown) return kUnknown;
    const std::size_t used = numberIn(firstLineOf(folder + "/memory.current"));
    if (used == kUnknown) return limit;
    return used < limit ? limit - used : 0;
}

// The room left under the address-space limit (ulimit -v), if there is one.
std::size_t addressSpaceAvailable() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return kUnknown;
    const auto total = static_cast<std::size_t>(limit.rlim_cur);
    const std::size_t used = kibibytesIn("/proc/self/status", "VmSize:");
    if (used == kUnknown) return total;
    return used < total ? total - used : 0;
}

}  // namespace

std::size_t AvailableMemory() {
    return std::min({kibibytesIn("/proc/meminfo", "MemAvailable:"), cgroupAvailable(),
                     addressSpaceAvailable()});
}

std::size_t DefaultThreadStack() {
    std::size_t stack = std::size_t{8} << 20;
    pthread_attr_t attributes;
    if (::pthread_getattr_default_np(&attributes) == 0) {
        ::pthread_attr_getstacksize(&attributes, &stack);
        ::pthread_attr_destroy(&attributes);
    }
    return stack;
}

std::size_t ThreadsThatFit(std::size_t wanted) {
    const std::size_t room = addressSpaceAvailable();
    if (room == kUnknown) return wanted;
    // glibc gives a thread that allocates a heap of its own, up to 64 MiB of address space.
    const std::size_t perThread = DefaultThreadStack() + (std::size_t{64} << 20);
    return std::min(wanted, room / 2 / perThread);
}

std::size_t MemoryForInput() {
    const std::size_t available = AvailableMemory();
    if (available == kUnknown) return kUnknown;
    return std::max(available / 4, kLeastInputLimit);
}

}  // namespace vantorel
