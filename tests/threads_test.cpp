// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/threads.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vantorel {
namespace {

// The permissions of the mapping that holds address, as /proc/self/maps gives them ("rw-p").
std::string permissionsAt(uintptr_t address) {
    // The file is read afresh on each call, so the answer shows the mappings as they are at that
    // moment, not as they were when the test began.
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::string permissions;
        // A line begins like "7f00-7f80 rw-p": the hex number stops at the dash, which has to be
        // read as a character before the second number can follow.
        fields >> std::hex >> from >> dash >> to >> permissions;
        // The end is exclusive: an address equal to it belongs to the next mapping, if one starts
        // there. That is why the guard page and the stack above it are told apart.
        if (from <= address && address < to) return permissions;
    }
    return "unmapped";
}

// The workers record their stacks, report in and then block, so that this thread can look at the
// mappings of live stacks. Only then are they let go, and leaving the inner scope has to wait for
// them. What they capture by reference is declared outside that scope and so outlives them.
TEST(StartThreads, RunsTheWorkOnEveryThreadEachOnItsOwnStackAboveAGuardPage) {
    constexpr size_t kThreads = 4;
    std::mutex mutex;
    std::vector<std::pair<uintptr_t, size_t>> stacks;  // the lowest address and the size
    std::atomic<size_t> started{0}, ended{0};
    std::atomic<bool> letGo{false};
    {
        const Threads threads = StartThreads(kThreads, [&] {
            pthread_attr_t attributes;
            void* address = nullptr;
            size_t size = 0;
            // If this call fails, a null address and a size of 0 are recorded, and the size check
            // below fails for that entry. The attributes it fills in hold memory of their own and
            // must be destroyed.
            if (::pthread_getattr_np(::pthread_self(), &attributes) == 0) {
                ::pthread_attr_getstack(&attributes, &address, &size);
                ::pthread_attr_destroy(&attributes);
            }
            {
                std::lock_guard lock(mutex);
                stacks.emplace_back(reinterpret_cast<uintptr_t>(address), size);
            }
            // Counted only after the stack is recorded, so whoever reads kThreads here also sees
            // every entry of stacks and needs no lock to read them.
            started.fetch_add(1);
            started.notify_all();
            // Blocks while the value is false and returns at once if it is already true, so a
            // thread that comes here late does not miss the release.
            letGo.wait(false);
            ended.fetch_add(1);
        });
        ASSERT_EQ(threads.size(), kThreads);
        // wait(n) sleeps only while the value is still n. If 2 was read and a third thread has
        // reported since, it returns at once and the loop reads again.
        for (size_t n; (n = started.load()) < kThreads;) started.wait(n);
        // Looked at while every thread still runs, so that every stack is mapped.
        const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
        // The set sorts by lowest address, so comparing each stack with the end of the one before
        // it is enough to find an overlap. Equal entries would collapse and make the count too
        // small.
        std::set<std::pair<uintptr_t, size_t>> distinct(stacks.begin(), stacks.end());
        EXPECT_EQ(distinct.size(), kThreads);
        uintptr_t end = 0;
        for (const auto& [low, size] : distinct) {
            EXPECT_GE(low, end) << "stacks overlap";
            EXPECT_GE(size, size_t{64} << 10);
            EXPECT_EQ(permissionsAt(low), "rw-p");
            EXPECT_EQ(permissionsAt(low + size - 1), "rw-p");
            // The page just below the lowest address must allow no access, so that a stack growing
            // down past its end faults instead of writing into other memory.
            EXPECT_EQ(permissionsAt(low - page), "---p") << "no guard page below a stack";
            end = low + size;
        }
        // The value must change before the notification: a thread woken while it is still false
        // would go back to sleep.
        letGo = true;
        letGo.notify_all();
    }
    // Each thread adds to this as its last act, after the release, so the full count is certain
    // here only if the end of the scope waited for all of them.
    EXPECT_EQ(ended.load(), kThreads) << "the threads were not joined";
}

TEST(MakeInOrder, PutsEveryChunkInOrderWithAtMostAsManyAheadAsSlots) {
    // The slots given, as many as SlotsToMakeInOrder says or fewer; this thread alone uses one.
    struct Row {
        size_t count;
        unsigned threads;
        size_t slots;
    };
    // The rows take in no chunks with no slots, no worker threads, fewer chunks than would fill
    // the slots, and fewer slots than threads (1 and 3 for 8), where workers must wait for room.
    const Row rows[] = {{0, 4, 0},   {1, 4, 1},    {5, 0, 2},   {5, 1, 2},
                        {300, 3, 6}, {300, 8, 16}, {300, 8, 1}, {300, 8, 3}};
    for (const Row& r : rows) {
        // Making may run on several threads at once, so this is atomic and the set of used slots
        // has a lock. The putting side keeps plain variables, as it runs on the calling thread.
        std::atomic<size_t> made{0};
        size_t put = 0;
        size_t mostAhead = 0;
        std::vector<size_t> order;
        std::mutex mutex;
        std::set<const std::string*> used;
        std::vector<std::string> slots(r.slots);
        MakeInOrder<std::string>(
            r.count, r.threads, slots,
            [&](size_t j, std::string& slot) {
                slot = std::to_string(j);
                made.fetch_add(1);
                const std::lock_guard lock(mutex);
                used.insert(&slot);
            },
            [&](size_t j, const std::string& slot) {
                EXPECT_EQ(slot, std::to_string(j));
                // The chunk in hand counts as ahead, since put grows only at the end of this call.
                // With one slot, made is 1 and put is 0 here, which gives 1, just the bound.
                mostAhead = std::max(mostAhead, made.load() - put);
                order.push_back(j);
                ++put;
            });
        // Comparing with the whole sequence 0, 1, 2, ... also catches a chunk put twice or left
        // out.
        std::vector<size_t> expected(r.count);
        for (size_t j = 0; j < r.count; ++j) expected[j] = j;
        const std::string row =
            std::to_string(r.threads) + " threads, " + std::to_string(r.slots) + " slots";
        EXPECT_EQ(order, expected) << r.count << " chunks, " << row;
        EXPECT_LE(mostAhead, r.slots) << row;
        // The addresses must lie within the caller's vector: the work is done in the slots given,
        // not in storage of its own.
        for (const std::string* slot : used)
            EXPECT_TRUE(slot >= slots.data() && slot < slots.data() + slots.size()) << row;
        if (r.threads == 0) {
            EXPECT_LE(used.size(), 1u) << row;
        }
    }
    // Two slots a thread, 2 * 8 = 16, but no more than there are chunks, so 5 for 5. With no
    // threads it still says 2, of which the calling thread uses one.
    EXPECT_EQ(SlotsToMakeInOrder(300, 8), 16u);
    EXPECT_EQ(SlotsToMakeInOrder(5, 8), 5u);
    EXPECT_EQ(SlotsToMakeInOrder(300, 0), 2u);
}

TEST(MakeInOrder, AFailureInMakingOrPuttingStopsTheWorkAndIsThrownHere) {
    // Without workers the exception arises on the calling thread itself; with four, a failure in
    // making has to be carried over from a worker to the caller.
    for (const unsigned threads : {0u, 4u}) {
        std::atomic<size_t> made{0};
        size_t put = 0;
        std::vector<int> slots(SlotsToMakeInOrder(1000, threads));
        EXPECT_THROW(MakeInOrder<int>(
                         1000, threads, slots,
                         [&](size_t j, int&) {
                             if (j == 10) throw std::runtime_error("make");
                             made.fetch_add(1);
                         },
                         [&](size_t, int&) { ++put; }),
                     std::runtime_error);
        // Chunks 0 to 9 may be put before the failure is seen. Chunk 10 is never made, and since
        // putting keeps the order, nothing after it can be put either.
        EXPECT_LE(put, 10u) << threads << " threads";
        EXPECT_LT(made.load(), 1000u) << threads << " threads";

        made = 0;
        EXPECT_THROW(MakeInOrder<int>(
                         1000, threads, slots, [&](size_t, int&) { made.fetch_add(1); },
                         [&](size_t j, int&) {
                             // Only chunks 0 to 2 have been put by now, so the makers can have
                             // gone no further ahead than the slots allow.
                             if (j == 3) throw std::runtime_error("put");
                         }),
                     std::runtime_error);
        EXPECT_LT(made.load(), 1000u) << threads << " threads";
    }
}

TEST(MakeInOrder, NoWakeUpIsLostWithManyTinyChunksOnMoreThreadsThanCpus) {
    // A wake-up lost makes a run hang: each waits in a thread of its own, and one that does
    // not end in a minute ends the test. Tiny chunks hand over as often as can be; either
    // side is slowed now and then, so that the workers wait for room and this thread for a
    // chunk. There are more threads than CPUs, and each row runs again on one CPU (the
    // threads started keep the mask), so that a thread woken is often not run at once while
    // the others go on: then a second worker comes to wait for the slot it was woken for.
    const unsigned threads = 2 * UsableCpus() + 3;
    constexpr size_t kChunks = 2000;
    struct Row {
        unsigned threads;
        size_t slots;
    };
    // From ample room to none: the default number of slots, one for each thread, 3 shared by many
    // threads so that most wait, and at last one thread with one slot, where the two sides must
    // take turns.
    const Row rows[] = {{threads, SlotsToMakeInOrder(kChunks, threads)},
                        {threads, threads},
                        {threads, 3},
                        {4, 8},
                        {2, 4},
                        {1, 1}};
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    // CPU 0 may be outside the mask, in a container for instance, and pinning to it would then
    // fail. So the first CPU allowed is taken.
    int firstCpu = 0;
    while (!CPU_ISSET(firstCpu, &allowed)) ++firstCpu;
    for (const Row& r : rows) {
        for (const bool oneCpu : {false, true}) {
            const std::string row = std::to_string(r.threads) + " threads, " +
                                    std::to_string(r.slots) + " slots" +
                                    (oneCpu ? ", one CPU" : "");
            for (size_t round = 0; round < 10; ++round) {
                std::vector<size_t> slots(r.slots);
                // Atomic because this thread reads it for the failure message while the run may
                // still be going on.
                std::atomic<size_t> put{0};
                std::atomic<bool> inOrder{true}, pinned{!oneCpu};
                // The launch policy matters: a deferred task would not start until get(), and
                // wait_for would never report it ready.
                auto run = std::async(std::launch::async, [&] {
                    if (oneCpu) {
                        cpu_set_t one;
                        CPU_ZERO(&one);
                        CPU_SET(firstCpu, &one);
                        // This must come before MakeInOrder starts its threads, which inherit the
                        // mask. It binds only this thread, so the test's own thread stays free to
                        // run anywhere.
                        pinned = ::sched_setaffinity(0, sizeof one, &one) == 0;
                    }
                    MakeInOrder<size_t>(
                        kChunks, r.threads, slots,
                        [&](size_t j, size_t& slot) {
                            // The round shifts which chunks are slowed. The other side uses 53,
                            // and as 61 * 53 = 3233 is more than any j + round here, both yield on
                            // the same chunk only when j + round is 0.
                            if ((j + round) % 61 == 0) std::this_thread::yield();
                            slot = j;
                        },
                        [&](size_t j, const size_t& slot) {
                            // Two checks in one: the slot still holds what was made for chunk j,
                            // and exactly j chunks were put before it.
                            if (slot != j || put.load() != j) inOrder = false;
                            if ((j + round) % 53 == 0) std::this_thread::yield();
                            put.fetch_add(1);
                        });
                });
                if (run.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
                    ADD_FAILURE() << row << ", round " << round << ": stuck after " << put.load()
                                  << " chunks of " << kChunks;
                    // Returning instead would hang as well, since the destructor of a future from
                    // std::async waits for its task.
                    std::abort();  // the stuck threads cannot be joined
                }
                run.get();
                ASSERT_TRUE(pinned) << row;
                ASSERT_EQ(put.load(), kChunks) << row;
                ASSERT_TRUE(inOrder) << row;
            }
        }
    }
}

TEST(ChunkLengthFor, GrowsWithTheInputBetweenTheLeastAndTheMost) {
    constexpr size_t kK = 1024, kM = kK * kK;
    struct Row {
        size_t bytes;
        unsigned threads;
        size_t chunk;
    };
    // The values between the bounds fit the input split into 32 chunks a thread: 100 MiB / (8 *
    // 32) = 400 KiB and 64 MiB / (4 * 32) = 512 KiB. For 10 MiB that gives 40 KiB, raised to the
    // least. Zero threads must not divide by zero, and SIZE_MAX must not overflow.
    const Row rows[] = {
        {0, 8, 256 * kK},       {10 * kM, 8, 256 * kK}, {100 * kM, 8, 400 * kK},
        {1024 * kM, 8, kM},     {1024 * kM, 1, kM},     {64 * kM, 2, kM},
        {64 * kM, 4, 512 * kK}, {100 * kM, 0, kM},      {SIZE_MAX, 256, kM},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ChunkLengthFor(r.bytes, r.threads, 256 * kK, kM), r.chunk)
            << r.bytes << " bytes, " << r.threads << " threads";
    // A least above the most wins.
    EXPECT_EQ(ChunkLengthFor(100 * kM, 8, 2 * kM, kM), 2 * kM);
}

TEST(CpuLimits, QuotasReadAsCpus) {
    struct Row {
        const char* cpuMax;
        std::optional<double> cpus;
    };
    // The limit is quota / period, 150000 / 100000 = 1.5. Anything but two positive whole numbers
    // gives no limit: "max", a missing period, a third field, stray letters, zero or a negative
    // number.
    const Row v2[] = {
        {"max 100000\n", std::nullopt}, {"150000 100000\n", 1.5},    {"50000 100000", 0.5},
        {"400000 100000\n", 4.0},       {"100000", std::nullopt},    {"", std::nullopt},
        {"0 100000", std::nullopt},     {"-1 100000", std::nullopt}, {"1x 100000", std::nullopt},
        {"100000 0", std::nullopt},     {"1 2 3", std::nullopt},
    };
    for (const Row& r : v2) EXPECT_EQ(CpuMaxLimit(r.cpuMax), r.cpus) << "'" << r.cpuMax << "'";
    struct CfsRow {
        const char* quota;
        const char* period;
        std::optional<double> cpus;
    };
    // In v1 the quota and the period are in two files and -1 stands for no quota. If either text
    // is empty or not a number, there is no limit.
    const CfsRow v1[] = {
        {"-1\n", "100000\n", std::nullopt}, {"200000\n", "100000\n", 2.0},
        {"25000", "100000", 0.25},          {"", "100000", std::nullopt},
        {"100000", "", std::nullopt},       {"max", "100000", std::nullopt},
    };
    for (const CfsRow& r : v1)
        EXPECT_EQ(CfsQuotaLimit(r.quota, r.period), r.cpus) << r.quota << " / " << r.period;
    struct WithinRow {
        unsigned cpus;
        std::optional<double> limit;
        unsigned threads;
    };
    // A fraction is rounded up, 1.5 to 2 and 0.25 to 1, and the result is never above the CPUs nor
    // below 1, even for 0 CPUs. 1e30 does not fit an unsigned, so it must be held to the CPU count
    // before it is converted.
    const WithinRow within[] = {
        {15, std::nullopt, 15}, {15, 4.0, 4}, {15, 1.5, 2}, {15, 0.25, 1},
        {15, 1.0, 1},           {2, 8.0, 2},  {0, 4.0, 1},  {1, 1e30, 1},
        {8, 1e30, 8},
    };
    for (const WithinRow& r : within)
        EXPECT_EQ(CpusWithin(r.cpus, r.limit), r.threads)
            << r.cpus << " CPUs, limit " << r.limit.value_or(-1);
}

TEST(CpuLimits, TheLeastLimitOfTheProcessCgroupAndThoseAboveIt) {
    // The files of a machine, by path; a file not there cannot be read.
    using Files = std::map<std::string, std::string>;
    // The fourth field is the part of the hierarchy that is mounted, the fifth the mount point.
    // Optional fields such as "shared:1" may stand before the lone dash, so the type has to be
    // looked for after it.
    const std::string v2Mount = "30 20 0:26 / /sys/fs/cgroup rw,nosuid - cgroup2 cgroup2 rw\n";
    // The controllers are named in the last field. "cpuset" begins with "cpu", so names must be
    // compared whole.
    const std::string v1Mounts =
        "31 20 0:27 / /sys/fs/cgroup/cpu,cpuacct rw shared:1 - cgroup cgroup rw,cpu,cpuacct\n"
        "32 20 0:28 / /sys/fs/cgroup/cpuset rw shared:2 - cgroup cgroup rw,cpuset\n";
    struct Row {
        const char* what;
        Files files;
        std::optional<double> cpus;
    };
    // The path read is the mount point plus the cgroup's path with the mount's root taken off:
    // /docker/c1 under root /docker/c1 leaves /sys/fs/cgroup/cpu.max, while /other is not below
    // that root and gives no limit. In mountinfo a space is written \040. Where v1 gives 600000 /
    // 100000 = 6 and v2 gives 2.5, the answer is 2.5.
    const Row rows[] = {
        {"v2, the process's own cgroup",
         {{"/proc/self/cgroup", "0::/app.slice/run.scope\n"},
          {"/proc/self/mountinfo", v2Mount},
          {"/sys/fs/cgroup/app.slice/run.scope/cpu.max", "200000 100000\n"},
          {"/sys/fs/cgroup/app.slice/cpu.max", "max 100000\n"}},
         2.0},
        {"v2, a cgroup above holds less",
         {{"/proc/self/cgroup", "0::/app.slice/run.scope\n"},
          {"/proc/self/mountinfo", v2Mount},
          {"/sys/fs/cgroup/app.slice/run.scope/cpu.max", "max 100000\n"},
          {"/sys/fs/cgroup/app.slice/cpu.max", "150000 100000\n"}},
         1.5},
        {"v2, no limit anywhere",
         {{"/proc/self/cgroup", "0::/app.slice\n"},
          {"/proc/self/mountinfo", v2Mount},
          {"/sys/fs/cgroup/app.slice/cpu.max", "max 100000\n"}},
         std::nullopt},
        {"v2, the root cgroup, which has no cpu.max",
         {{"/proc/self/cgroup", "0::/\n"}, {"/proc/self/mountinfo", v2Mount}},
         std::nullopt},
        {"v2 in a container, its cgroup at the mount's root",
         {{"/proc/self/cgroup", "0::/docker/c1\n"},
          {"/proc/self/mountinfo",
           "40 30 0:26 /docker/c1 /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n"},
          {"/sys/fs/cgroup/cpu.max", "50000 100000\n"}},
         0.5},
        {"v2, a cgroup the mount does not show",
         {{"/proc/self/cgroup", "0::/other\n"},
          {"/proc/self/mountinfo",
           "40 30 0:26 /docker/c1 /sys/fs/cgroup ro - cgroup2 cgroup2 rw\n"},
          {"/sys/fs/cgroup/cpu.max", "50000 100000\n"}},
         std::nullopt},
        {"v2, a mount point with a space",
         {{"/proc/self/cgroup", "0::/a\n"},
          {"/proc/self/mountinfo", "30 20 0:26 / /mnt/cg\\040two rw - cgroup2 none rw\n"},
          {"/mnt/cg two/a/cpu.max", "300000 100000\n"}},
         3.0},
        {"v1, the cpu controller mounted with cpuacct",
         {{"/proc/self/cgroup", "5:cpuset:/\n4:cpu,cpuacct:/user/job\n0::/\n"},
          {"/proc/self/mountinfo", v1Mounts},
          {"/sys/fs/cgroup/cpu,cpuacct/user/job/cpu.cfs_quota_us", "300000\n"},
          {"/sys/fs/cgroup/cpu,cpuacct/user/job/cpu.cfs_period_us", "100000\n"},
          {"/sys/fs/cgroup/cpu,cpuacct/user/cpu.cfs_quota_us", "-1\n"},
          {"/sys/fs/cgroup/cpu,cpuacct/user/cpu.cfs_period_us", "100000\n"}},
         3.0},
        {"v1, no quota",
         {{"/proc/self/cgroup", "4:cpu,cpuacct:/\n"},
          {"/proc/self/mountinfo", v1Mounts},
          {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_quota_us", "-1\n"},
          {"/sys/fs/cgroup/cpu,cpuacct/cpu.cfs_period_us", "100000\n"}},
         std::nullopt},
        {"v1 and v2 at once, the least of both",
         {{"/proc/self/cgroup", "4:cpu,cpuacct:/job\n0::/job\n"},
          {"/proc/self/mountinfo", v1Mounts + "33 20 0:29 / /sys/fs/cgroup/unified rw - "
                                              "cgroup2 cgroup2 rw\n"},
          {"/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_quota_us", "600000"},
          {"/sys/fs/cgroup/cpu,cpuacct/job/cpu.cfs_period_us", "100000"},
          {"/sys/fs/cgroup/unified/job/cpu.max", "250000 100000"}},
         2.5},
        {"cpuset alone is not the cpu controller",
         {{"/proc/self/cgroup", "5:cpuset:/job\n"},
          {"/proc/self/mountinfo", v1Mounts},
          {"/sys/fs/cgroup/cpuset/job/cpu.cfs_quota_us", "100000"},
          {"/sys/fs/cgroup/cpuset/job/cpu.cfs_period_us", "100000"}},
         std::nullopt},
        {"no /proc/self/cgroup", {{"/proc/self/mountinfo", v2Mount}}, std::nullopt},
    };
    for (const Row& r : rows) {
        const auto read = [&r](const std::string& path) -> std::optional<std::string> {
            const auto file = r.files.find(path);
            // An absent file is nullopt, not an empty string, so the lookup can tell unreadable
            // from empty.
            if (file == r.files.end()) return std::nullopt;
            return file->second;
        };
        EXPECT_EQ(CgroupCpuLimit(read), r.cpus) << r.what;
    }
}

TEST(UsableCpus, CountsOnlyTheCpusTheThreadMayRunOn) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    const unsigned all = UsableCpus();
    EXPECT_GE(all, 1u);
    // Only an upper bound, so a count below the mask's passes too.
    EXPECT_LE(all, static_cast<unsigned>(CPU_COUNT(&allowed)));
    // On a thread of its own pinned to one CPU, as taskset -c pins a program.
    int first = 0;
    while (!CPU_ISSET(first, &allowed)) ++first;
    // Stays 0 if the pinning fails, so the last check then fails instead of passing unnoticed.
    unsigned pinned = 0;
    // A mask set on the test's own thread would remain for the tests after it. Joining at once
    // makes it sound to read the result and to capture locals by reference.
    std::thread([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (::sched_setaffinity(0, sizeof one, &one) == 0) pinned = UsableCpus();
    }).join();
    EXPECT_EQ(pinned, 1u);
}

}  // namespace
}  // namespace vantorel
