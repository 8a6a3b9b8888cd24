// SPDX-License-Identifier: GPL-2.0-or-later
// Worker threads for work that can be shared out.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "core/memory.h"

namespace vantorel {

// Starts up to count threads, each running work, and gives them back to be joined. Under an
// address-space limit only as many as leave room for the work are started (ThreadsThatFit),
// and a thread the system cannot start (no memory for its stack) is done without: fewer are
// started, perhaps none, and the caller's own thread does the work that is left.
template <class Work>
std::vector<std::jthread> StartThreads(size_t count, const Work& work) {
    count = ThreadsThatFit(count);
    std::vector<std::jthread> pool;
    pool.reserve(count);
    for (size_t t = 0; t < count; ++t) {
        try {
            pool.emplace_back(work);
        } catch (const std::system_error&) {
            break;
        }
    }
    return pool;
}

// Makes count chunks on up to threads threads and puts them out in order on this one:
// make(j, slot) fills a slot with chunk j, put(j, slot) puts it out. At most twice as many
// chunks as threads are made and not yet put, each in a slot that the chunk as many places
// later takes over, so that their memory is taken once. An exception from make or put stops
// the work and is thrown here once the threads are joined. With no thread to be had, each
// chunk is made here just before it is put, all in one slot.
template <class Slot, class Make, class Put>
void MakeInOrder(size_t count, unsigned threads, const Make& make, const Put& put) {
    const size_t ahead = 2 * size_t{std::max(threads, 1u)};
    struct Made {
        Slot slot{};
        size_t chunk = SIZE_MAX;  // the chunk made in it last
    };
    std::vector<Made> made(std::min(ahead, count));
    std::mutex mutex;
    std::condition_variable changed;
    size_t putSoFar = 0;
    bool stopped = false;  // a worker failed, or the putting did
    std::exception_ptr failure;
    size_t nextChunk = 0;
    const auto stop = [&](std::exception_ptr e) {
        std::lock_guard lock(mutex);
        if (!failure) failure = e;
        stopped = true;
        changed.notify_all();
    };
    const auto work = [&] {
        for (;;) {
            size_t j;
            {
                std::unique_lock lock(mutex);
                if (nextChunk == count || stopped) return;
                j = nextChunk++;
                changed.wait(lock, [&] { return j < putSoFar + ahead || stopped; });
                if (stopped) return;
            }
            Made& m = made[j % made.size()];
            try {
                make(j, m.slot);
            } catch (...) {
                stop(std::current_exception());
                return;
            }
            std::lock_guard lock(mutex);
            m.chunk = j;
            changed.notify_all();
        }
    };
    {
        const std::vector<std::jthread> pool = StartThreads(std::min<size_t>(threads, count), work);
        try {
            for (size_t j = 0; j < count; ++j) {
                // Alone, this thread needs one slot.
                Made& m = made[pool.empty() ? 0 : j % made.size()];
                if (pool.empty()) {
                    make(j, m.slot);
                } else {
                    std::unique_lock lock(mutex);
                    changed.wait(lock, [&] { return m.chunk == j || stopped; });
                    if (stopped) break;
                }
                put(j, m.slot);
                std::lock_guard lock(mutex);
                ++putSoFar;
                changed.notify_all();
            }
        } catch (...) {
            stop(std::current_exception());
        }
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace vantorel
