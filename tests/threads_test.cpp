// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/threads.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vantorel {
namespace {

// The permissions of the mapping that holds address, as /proc/self/maps gives them ("rw-p").
std::string permissionsAt(uintptr_t address) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::string permissions;
        // The hex flag set at the start holds for both numbers, so a line such as "7f00-7f80 rw-p"
        // gives from = 0x7f00, to = 0x7f80 and the word after them.
        fields >> std::hex >> from >> dash >> to >> permissions;
        // The upper bound is exclusive, which is why the last byte of a stack is asked for as low
        // + size - 1.
        if (from <= address && address < to) return permissions;
    }
    return "unmapped";
}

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
            // If this call fails, address and size stay zero, and the pair (0, 0) later fails the
            // size check.
            if (::pthread_getattr_np(::pthread_self(), &attributes) == 0) {
                ::pthread_attr_getstack(&attributes, &address, &size);
                ::pthread_attr_destroy(&attributes);
            }
            {
                // The lock must be released before the wait on letGo. A thread parked there with
                // the mutex held would keep the others from adding their stacks, and the test
                // would never reach its count.
                std::lock_guard lock(mutex);
                stacks.emplace_back(reinterpret_cast<uintptr_t>(address), size);
            }
            // Counted after the pair is stored, so once the test thread reads kThreads here, it
            // can read stacks without the mutex.
            started.fetch_add(1);
            started.notify_all();
            // Returns at once if letGo is already true, so a thread that arrives late does not
            // miss the notification.
            letGo.wait(false);
            ended.fetch_add(1);
        });
        ASSERT_EQ(threads.size(), kThreads);
        // Sleeps only while started still equals the n just read, so an increment between the load
        // and the wait is not lost.
        for (size_t n; (n = started.load()) < kThreads;) started.wait(n);
        // Looked at while every thread still runs, so that every stack is mapped.
        const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
        // The set orders the stacks by their lowest address, so comparing each one with the end of
        // the one before it is enough to find an overlap.
        std::set<std::pair<uintptr_t, size_t>> distinct(stacks.begin(), stacks.end());
        EXPECT_EQ(distinct.size(), kThreads);
        uintptr_t end = 0;
        for (const auto& [low, size] : distinct) {
            EXPECT_GE(low, end) << "stacks overlap";
            EXPECT_GE(size, size_t{64} << 10);
            EXPECT_EQ(permissionsAt(low), "rw-p");
            EXPECT_EQ(permissionsAt(low + size - 1), "rw-p");
            EXPECT_EQ(permissionsAt(low - page), "---p") << "no guard page below a stack";
            end = low + size;
        }
        letGo = true;
        letGo.notify_all();
    }
    // The block has ended and threads is destroyed, so a full count here means that its destructor
    // waited for the work.
    EXPECT_EQ(ended.load(), kThreads) << "the threads were not joined";
}

TEST(MakeInOrder, PutsEveryChunkInOrderWithAtMostAsManyAheadAsSlots) {
    // The slots given, as many as SlotsToMakeInOrder says or fewer; this thread alone uses one.
    struct Row {
        size_t count;
        unsigned threads;
        size_t slots;
    };
    const Row rows[] = {{0, 4, 0},   {1, 4, 1},    {5, 0, 2},   {5, 1, 2},
                        {300, 3, 6}, {300, 8, 16}, {300, 8, 1}, {300, 8, 3}};
    for (const Row& r : rows) {
        // The making callback may run on several threads at once, so made is atomic and used is
        // locked. The plain variables rely on the putting callback running one call at a time.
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
                // The chunk being put still counts as ahead, because put grows afterwards: with 3
                // made and none put, this gives 3.
                mostAhead = std::max(mostAhead, made.load() - put);
                order.push_back(j);
                ++put;
            });
        std::vector<size_t> expected(r.count);
        for (size_t j = 0; j < r.count; ++j) expected[j] = j;
        const std::string row =
            std::to_string(r.threads) + " threads, " + std::to_string(r.slots) + " slots";
        EXPECT_EQ(order, expected) << r.count << " chunks, " << row;
        EXPECT_LE(mostAhead, r.slots) << row;
        // The making callback must be handed elements of the caller's own vector, not copies of
        // them.
        for (const std::string* slot : used)
            EXPECT_TRUE(slot >= slots.data() && slot < slots.data() + slots.size()) << row;
        if (r.threads == 0) {
            EXPECT_LE(used.size(), 1u) << row;
        }
    }
    EXPECT_EQ(SlotsToMakeInOrder(300, 8), 16u);
    EXPECT_EQ(SlotsToMakeInOrder(5, 8), 5u);
    EXPECT_EQ(SlotsToMakeInOrder(300, 0), 2u);
}

TEST(MakeInOrder, AFailureInMakingOrPuttingStopsTheWorkAndIsThrownHere) {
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
        // Chunks are put in order and chunk 10 is never made, so at most chunks 0 to 9 can be put.
        EXPECT_LE(put, 10u) << threads << " threads";
        EXPECT_LT(made.load(), 1000u) << threads << " threads";

        made = 0;
        EXPECT_THROW(MakeInOrder<int>(
                         1000, threads, slots, [&](size_t, int&) { made.fetch_add(1); },
                         [&](size_t j, int&) {
                             if (j == 3) throw std::runtime_error("put");
                         }),
                     std::runtime_error);
        // Here no making fails, so the count stays below 1000 only if the failure at chunk 3 also
        // stops the making.
        EXPECT_LT(made.load(), 1000u) << threads << " threads";
    }
}

}  // namespace
}  // namespace vantorel
