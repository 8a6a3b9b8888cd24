// SPDX-License-Identifier: GPL-2.0-or-later
// Worker threads for work that can be shared out.
#pragma once

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace vantorel {

// Threads started by StartThreads, all running one piece of work; joined when let go.
class Threads {
public:
    Threads();
    Threads(Threads&& other) noexcept;
    Threads& operator=(Threads&& other) noexcept;
    ~Threads();

    bool empty() const { return size() == 0; }
    size_t size() const;

    struct State;  // the work, the stacks and the threads' ids

private:
    friend Threads StartThreads(size_t count, std::function<void()> work);
    std::unique_ptr<State> state_;
};

// Starts up to count threads, each running work, and gives them back to be joined. Under an
// address-space limit only as many as leave room for the work are started (ThreadsThatFit),
// and a thread the system cannot start (no memory for its stack) is done without: fewer are
// started, perhaps none, and the caller's own thread does the work that is left. Every
// thread calls the one work at once. The stacks are made ready before the first thread
// starts: made one by one as each thread starts, they wait for the process's memory map
// behind the threads already running (on a virtual machine, starting 15 threads took 3 ms
// instead of under 1).
Threads StartThreads(size_t count, std::function<void()> work);

// How many slots MakeInOrder is best given for count chunks on threads threads: twice as
// many as threads, so that a worker finds one free while the chunks before are put out.
inline size_t SlotsToMakeInOrder(size_t count, unsigned threads) {
    return std::min(count, 2 * size_t{std::max(threads, 1u)});
}

// The length of chunk a slot is made ready for, the chunks lying between starts (the first
// chunk's start, each next one's, and the end): that of the longest, but no more than twice
// the chunk aimed at. A rare longer one (a long line, a long run of text) is not worth that
// room in every slot; the caller deals with it as it comes.
inline size_t SlotChunkLength(std::span<const size_t> starts, size_t chunk) {
    size_t longest = 0;
    for (size_t j = 1; j < starts.size(); ++j)
        longest = std::max(longest, starts[j] - starts[j - 1]);
    return std::min(longest, 2 * chunk);
}

// Makes count chunks on up to threads threads and puts them out in order on this one:
// make(j, slot) fills a slot with chunk j, put(j, slot) puts it out. The caller gives the
// slots with the memory they need already taken: threads that take memory at the same time
// wait on each other for the process's memory map. Chunk j is made in slots[j % size], so at
// most as many chunks as slots are made and not yet put. An exception from make or put stops
// the work and is thrown here once the threads are joined. With no thread to be had, each
// chunk is made here just before it is put, all in the first slot. There is a slot unless
// there is no chunk.
template <class Slot, class Make, class Put>
void MakeInOrder(size_t count, unsigned threads, std::span<Slot> slots, const Make& make,
                 const Put& put) {
    const size_t n = slots.size();
    std::mutex mutex;
    std::condition_variable madeOne;           // this thread waits for the chunk to put next
    std::condition_variable roomMade;          // workers wait for their chunk's slot to be put
    std::vector<size_t> chunkIn(n, SIZE_MAX);  // the chunk made in each slot last
    size_t nextChunk = 0;
    size_t putSoFar = 0;
    size_t waitedFor = SIZE_MAX;  // the chunk this thread waits for
    size_t waitingForRoom = 0;
    bool stopped = false;  // a worker failed, or the putting did
    std::exception_ptr failure;
    // Each side wakes the other only when it waits, and after letting go of the lock.
    const auto stop = [&](std::exception_ptr e) {
        {
            std::lock_guard lock(mutex);
            if (!failure) failure = e;
            stopped = true;
        }
        madeOne.notify_all();
        roomMade.notify_all();
    };
    const auto work = [&] {
        for (;;) {
            size_t j;
            {
                std::unique_lock lock(mutex);
                if (nextChunk == count || stopped) return;
                j = nextChunk++;
                if (j >= putSoFar + n) {
                    ++waitingForRoom;
                    roomMade.wait(lock, [&] { return j < putSoFar + n || stopped; });
                    --waitingForRoom;
                }
                if (stopped) return;
            }
            try {
                make(j, slots[j % n]);
            } catch (...) {
                stop(std::current_exception());
                return;
            }
            bool awaited;
            {
                std::lock_guard lock(mutex);
                chunkIn[j % n] = j;
                awaited = waitedFor == j;
            }
            if (awaited) madeOne.notify_one();
        }
    };
    {
        const Threads pool = StartThreads(std::min<size_t>(threads, count), work);
        try {
            for (size_t j = 0; j < count; ++j) {
                Slot& slot = slots[pool.empty() ? 0 : j % n];
                if (pool.empty()) {
                    make(j, slot);
                } else {
                    std::unique_lock lock(mutex);
                    waitedFor = j;
                    madeOne.wait(lock, [&] { return chunkIn[j % n] == j || stopped; });
                    waitedFor = SIZE_MAX;
                    if (stopped) break;
                }
                put(j, slot);
                bool awaited;
                {
                    std::lock_guard lock(mutex);
                    ++putSoFar;
                    awaited = waitingForRoom > 0;
                }
                if (awaited) roomMade.notify_all();
            }
        } catch (...) {
            stop(std::current_exception());
        }
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace vantorel
