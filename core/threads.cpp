// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/threads.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <utility>

#include "core/memory.h"

namespace vantorel {

struct Threads::State {
    std::function<void()> work;
    void* stacks = MAP_FAILED;  // every thread's stack with a guard page below it
    size_t mapped = 0;
    std::vector<pthread_t> ids;

    ~State() {
        for (const pthread_t id : ids) ::pthread_join(id, nullptr);
        if (stacks != MAP_FAILED) ::munmap(stacks, mapped);
    }
};

Threads::Threads() = default;
Threads::Threads(Threads&& other) noexcept = default;
Threads& Threads::operator=(Threads&& other) noexcept = default;
Threads::~Threads() = default;

size_t Threads::size() const { return state_ ? state_->ids.size() : 0; }

namespace {

// An exception that leaves the work ends the program, as it would from a std::thread.
void* runWork(void* state) noexcept {
    static_cast<Threads::State*>(state)->work();
    return nullptr;
}

// Maps count stacks of stack bytes, each above a guard page that faults a thread running
// off its stack; MAP_FAILED when they cannot be had. The guards make each stack a mapping of
// its own, and the first write into a mapping (pthread_create writes the thread's control
// block at the top of its stack) takes the process's memory map to set the mapping up,
// waiting there behind the threads already running. So the top of each stack is written
// here, while this thread is the only one.
void* mapStacks(size_t count, size_t stack, size_t page, size_t& mapped) {
    const size_t each = page + stack;
    if (count > SIZE_MAX / each) return MAP_FAILED;
    mapped = count * each;
    void* block = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    if (block == MAP_FAILED) return MAP_FAILED;
    for (size_t t = 0; t < count; ++t) {
        if (::mprotect(static_cast<char*>(block) + t * each, page, PROT_NONE) != 0) {
            ::munmap(block, mapped);
            return MAP_FAILED;
        }
        static_cast<volatile char*>(block)[(t + 1) * each - 1] = 0;
    }
    return block;
}

}  // namespace

Threads StartThreads(size_t count, std::function<void()> work) {
    Threads threads;
    count = ThreadsThatFit(count);
    if (count == 0) return threads;
    auto state = std::make_unique<Threads::State>();
    state->work = std::move(work);
    state->ids.reserve(count);
    const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    const size_t stack = (DefaultThreadStack() + page - 1) / page * page;
    // Without the one mapping each thread maps its own stack, as it would by default.
    state->stacks = mapStacks(count, stack, page, state->mapped);
    for (size_t t = 0; t < count; ++t) {
        pthread_attr_t attributes;
        if (::pthread_attr_init(&attributes) != 0) break;
        if (state->stacks != MAP_FAILED)
            ::pthread_attr_setstack(
                &attributes, static_cast<char*>(state->stacks) + t * (page + stack) + page, stack);
        pthread_t id;
        const int error = ::pthread_create(&id, &attributes, runWork, state.get());
        ::pthread_attr_destroy(&attributes);
        if (error != 0) break;
        state->ids.push_back(id);
    }
    if (!state->ids.empty()) threads.state_ = std::move(state);
    return threads;
}

// ---------------------------------------------------------------------------------------
// The CPUs the process may run on

namespace {

std::string_view trimmed(std::string_view text) {
    const size_t from = text.find_first_not_of(" \t\n");
    if (from == std::string_view::npos) return {};
    return text.substr(from, text.find_last_not_of(" \t\n") - from + 1);
}

// The whole of text as a number, or nothing.
std::optional<long long> numberOf(std::string_view text) {
    text = trimmed(text);
    long long n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return n;
}

std::optional<double> quotaOverPeriod(std::string_view quota, std::string_view period) {
    const auto q = numberOf(quota), p = numberOf(period);
    if (!q || !p || *q <= 0 || *p <= 0) return std::nullopt;
    return static_cast<double>(*q) / static_cast<double>(*p);
}

// The pieces of text between separators.
std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> pieces;
    for (size_t from = 0;;) {
        const size_t at = text.find(separator, from);
        pieces.push_back(text.substr(from, at - from));
        if (at == std::string_view::npos) return pieces;
        from = at + 1;
    }
}

bool listHas(std::string_view list, std::string_view name) {
    for (const std::string_view item : split(list, ','))
        if (item == name) return true;
    return false;
}

// A path of /proc/self/mountinfo, its space, tab, line break and backslash written "\ooo".
std::string unescaped(std::string_view field) {
    std::string path;
    for (size_t i = 0; i < field.size(); ++i) {
        const auto octal = [&](size_t at, char most) {
            return at < field.size() && field[at] >= '0' && field[at] <= most;
        };
        if (field[i] == '\\' && octal(i + 1, '3') && octal(i + 2, '7') && octal(i + 3, '7')) {
            path += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 +
                                      (field[i + 3] - '0'));
            i += 3;
        } else {
            path += field[i];
        }
    }
    return path;
}

// Where a cgroup hierarchy is mounted: the mount point, and the cgroup it shows there.
struct CgroupMount {
    std::string point;
    std::string root;
};

// The first mount of cgroup v2 (v2) or of v1's cpu controller in mountinfo.
std::optional<CgroupMount> cgroupMount(std::string_view mountinfo, bool v2) {
    for (const std::string_view line : split(mountinfo, '\n')) {
        // "36 25 0:31 / /sys/fs/cgroup rw,relatime shared:9 - cgroup2 cgroup2 rw": the
        // fields after " - " are the type, the source and the super block's options.
        const size_t dash = line.find(" - ");
        if (dash == std::string_view::npos) continue;
        const std::vector<std::string_view> fields = split(line.substr(0, dash), ' ');
        const std::vector<std::string_view> rest = split(line.substr(dash + 3), ' ');
        if (fields.size() < 5 || rest.size() < 3) continue;
        const bool fits =
            v2 ? rest[0] == "cgroup2" : rest[0] == "cgroup" && listHas(rest[2], "cpu");
        if (fits) return CgroupMount{unescaped(fields[4]), unescaped(fields[3])};
    }
    return std::nullopt;
}

// The path of cgroup below the root of the mount that shows it ("" for the root itself), or
// nothing when that mount does not show it.
std::optional<std::string> belowRoot(std::string_view cgroup, std::string_view root) {
    if (root == "/") return std::string(cgroup == "/" ? "" : cgroup);
    if (cgroup == root) return std::string();
    if (cgroup.starts_with(root) && cgroup[root.size()] == '/')
        return std::string(cgroup.substr(root.size()));
    return std::nullopt;
}

std::optional<double> least(std::optional<double> a, std::optional<double> b) {
    if (!a) return b;
    if (!b) return a;
    return std::min(*a, *b);
}

std::optional<std::string> readSystemFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // The files of /proc tell no size: read to the end, a few kilobytes at most as a rule.
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0 || text.size() > (size_t{1} << 20)) break;
        text.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return text;
}

// The CPUs of this thread's affinity mask, which it passes on to the threads it starts.
unsigned affinityCpus() {
    for (int cpus = 1024; cpus <= (1 << 16); cpus *= 2) {
        cpu_set_t* set = CPU_ALLOC(cpus);
        if (set == nullptr) break;
        const size_t size = CPU_ALLOC_SIZE(cpus);
        const int got = ::sched_getaffinity(0, size, set);
        const int count = got == 0 ? CPU_COUNT_S(size, set) : 0;
        CPU_FREE(set);
        if (got == 0) return static_cast<unsigned>(std::max(count, 1));
        if (errno != EINVAL) break;  // EINVAL: a mask larger than cpus
    }
    const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

}  // namespace

std::optional<double> CpuMaxLimit(std::string_view cpuMax) {
    const std::vector<std::string_view> fields = split(trimmed(cpuMax), ' ');
    if (fields.size() != 2) return std::nullopt;
    return quotaOverPeriod(fields[0], fields[1]);
}

std::optional<double> CfsQuotaLimit(std::string_view quota, std::string_view period) {
    return quotaOverPeriod(quota, period);
}

std::optional<double> CgroupCpuLimit(const SystemFileReader& read) {
    const std::optional<std::string> cgroups = read("/proc/self/cgroup");
    const std::optional<std::string> mountinfo = read("/proc/self/mountinfo");
    if (!cgroups || !mountinfo) return std::nullopt;
    std::optional<double> limit;
    // "0::/user.slice/x" for cgroup v2, "4:cpu,cpuacct:/x" for v1's cpu controller.
    for (const std::string_view line : split(*cgroups, '\n')) {
        const size_t first = line.find(':'), second = line.find(':', first + 1);
        if (second == std::string_view::npos) continue;
        const std::string_view controllers = line.substr(first + 1, second - first - 1);
        const std::string_view cgroup = line.substr(second + 1);
        const bool v2 = line.substr(0, first) == "0" && controllers.empty();
        if (!v2 && !listHas(controllers, "cpu")) continue;
        const std::optional<CgroupMount> mount = cgroupMount(*mountinfo, v2);
        if (!mount) continue;
        std::optional<std::string> below = belowRoot(cgroup, mount->root);
        if (!below) continue;
        // The limit of a cgroup above holds for every cgroup under it.
        for (;;) {
            const std::string folder = mount->point + *below + "/";
            if (v2) {
                if (const auto cpuMax = read(folder + "cpu.max"))
                    limit = least(limit, CpuMaxLimit(*cpuMax));
            } else {
                const auto quota = read(folder + "cpu.cfs_quota_us");
                const auto period = read(folder + "cpu.cfs_period_us");
                if (quota && period) limit = least(limit, CfsQuotaLimit(*quota, *period));
            }
            if (below->empty()) break;
            below->resize(below->rfind('/'));
        }
    }
    return limit;
}

unsigned CpusWithin(unsigned cpus, std::optional<double> limit) {
    cpus = std::max(cpus, 1u);
    if (!limit || !(*limit < cpus)) return cpus;
    return std::max(1u, static_cast<unsigned>(std::ceil(*limit)));
}

unsigned UsableCpus() {
    // The cgroup's limit is read once a run (a batch asks for every file, and each reading
    // parses mountinfo); the affinity, a system call, as it is now.
    static const auto limit = CgroupCpuLimit(readSystemFile);
    return CpusWithin(affinityCpus(), limit);
}
}  // namespace vantorel
