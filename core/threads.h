// SPDX-License-Identifier: GPL-2.0-or-later
// Worker threads for work that can be shared out.
#pragma once

#include <cstddef>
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

}  // namespace vantorel
