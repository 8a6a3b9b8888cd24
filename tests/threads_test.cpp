// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/threads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace vantorel {
namespace {

TEST(MakeInOrder, PutsEveryChunkInOrderWithAtMostTwiceTheThreadsAhead) {
    // Ahead, and in slots: this thread alone needs one.
    struct Row {
        size_t count;
        unsigned threads;
    };
    const Row rows[] = {{0, 4}, {1, 4}, {5, 0}, {5, 1}, {300, 3}, {300, 8}};
    for (const Row& r : rows) {
        std::atomic<size_t> made{0};
        size_t put = 0;
        size_t mostAhead = 0;
        std::vector<size_t> order;
        std::mutex mutex;
        std::set<const std::string*> slots;
        MakeInOrder<std::string>(
            r.count, r.threads,
            [&](size_t j, std::string& slot) {
                slot = std::to_string(j);
                made.fetch_add(1);
                const std::lock_guard lock(mutex);
                slots.insert(&slot);
            },
            [&](size_t j, const std::string& slot) {
                EXPECT_EQ(slot, std::to_string(j));
                mostAhead = std::max(mostAhead, made.load() - put);
                order.push_back(j);
                ++put;
            });
        std::vector<size_t> expected(r.count);
        for (size_t j = 0; j < r.count; ++j) expected[j] = j;
        EXPECT_EQ(order, expected) << r.count << " chunks, " << r.threads << " threads";
        EXPECT_LE(mostAhead, 2 * size_t{std::max(r.threads, 1u)}) << r.threads << " threads";
        EXPECT_LE(slots.size(), r.threads == 0 ? 1 : 2 * size_t{r.threads})
            << r.threads << " threads";
    }
}

TEST(MakeInOrder, AFailureInMakingOrPuttingStopsTheWorkAndIsThrownHere) {
    for (const unsigned threads : {0u, 4u}) {
        std::atomic<size_t> made{0};
        size_t put = 0;
        EXPECT_THROW(MakeInOrder<int>(
                         1000, threads,
                         [&](size_t j, int&) {
                             if (j == 10) throw std::runtime_error("make");
                             made.fetch_add(1);
                         },
                         [&](size_t, int&) { ++put; }),
                     std::runtime_error);
        EXPECT_LE(put, 10u) << threads << " threads";
        EXPECT_LT(made.load(), 1000u) << threads << " threads";

        made = 0;
        EXPECT_THROW(MakeInOrder<int>(
                         1000, threads, [&](size_t, int&) { made.fetch_add(1); },
                         [&](size_t j, int&) {
                             if (j == 3) throw std::runtime_error("put");
                         }),
                     std::runtime_error);
        EXPECT_LT(made.load(), 1000u) << threads << " threads";
    }
}

}  // namespace
}  // namespace vantorel
