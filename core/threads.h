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
#include <optional>
#include <span>
#include <string>
#include <string_view>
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

// The number of CPUs this process may run on: those of its affinity mask (taskset, a
// cpuset), no more than its cgroup's CPU limit (cgroup v2's cpu.max, v1's CFS quota, of its
// own cgroup or any above it) rounded up; at least 1. std::thread::hardware_concurrency
// counts every CPU of the machine instead.
unsigned UsableCpus();

// Reads a whole file of /proc or /sys by its path; nothing when it cannot be read.
using SystemFileReader = std::function<std::optional<std::string>(const std::string& path)>;

// The CPUs that the cgroups of this process allow it, read through read from
// /proc/self/cgroup, /proc/self/mountinfo and the cgroup files: the least limit of its own
// cgroup and those above it, of cgroup v2 and of v1's cpu controller; nothing when none is
// set or none can be read.
std::optional<double> CgroupCpuLimit(const SystemFileReader& read);

// The CPUs a cgroup v2 cpu.max allows ("150000 100000": 1.5); nothing for "max" or a text
// that is not a quota and a period.
std::optional<double> CpuMaxLimit(std::string_view cpuMax);

// The CPUs a cgroup v1 CFS quota and period allow (cpu.cfs_quota_us, cpu.cfs_period_us);
// nothing for a quota of -1 or a text that is not a number.
std::optional<double> CfsQuotaLimit(std::string_view quota, std::string_view period);

// The threads to run on cpus CPUs of the affinity mask under a limit of CPUs: the limit
// rounded up but no more than cpus, and at least 1.
unsigned CpusWithin(unsigned cpus, std::optional<double> limit);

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

// How long the chunks are best that bytes are cut into for threads threads: about
// kChunksPerThread a thread, so that a big input is handed over a few hundred times at most
// (each hand-over may wake a thread) while a thread that the machine's other work slows is
// made up for by the others; never shorter than least (below it the fresh memory a chunk
// takes costs more than sharing saves), nor longer than most (the slots, twice as many as
// threads, each hold a chunk's output). A gigabyte on 8 threads aims at 4 MiB chunks.
inline constexpr size_t kChunksPerThread = 32;
inline size_t ChunkLengthFor(size_t bytes, unsigned threads, size_t least, size_t most) {
    const size_t aimed = bytes / (kChunksPerThread * std::max(threads, 1u));
    return std::max(least, std::min(aimed, most));
}

// Makes count chunks on up to threads threads, no more than there are slots, and puts them
// out in order on this one: make(j, slot) fills a slot with chunk j, put(j, slot) puts it
// out. The caller gives the slots with the memory they need already taken: threads that take
// memory at the same time wait on each other for the process's memory map. Chunk j is made
// in slots[j % size], so at most as many chunks as slots are made and not yet put. An
// exception from make or put stops the work and is thrown here once the threads are joined.
// With no thread to be had, each chunk is made here just before it is put, all in the first
// slot. There is a slot unless there is no chunk.
template <class Slot, class Make, class Put>
void MakeInOrder(size_t count, unsigned threads, std::span<Slot> slots, const Make& make,
                 const Put& put) {
    const size_t n = slots.size();
    std::mutex mutex;
    std::condition_variable madeOne;  // this thread waits for the chunk to put next
    // A worker whose chunk's slot still holds a chunk not yet put waits on that slot's own
    // condition, so that putting a chunk wakes only the worker that can go on: waking every
    // waiting worker after each chunk kept this thread busy waking threads that went back to
    // sleep. Two may wait on one slot: a worker woken for it that has not run yet, while the
    // others make the chunks after its own and one of them comes to the slot's next chunk.
    // So the slot's waiters are counted and all woken, and the one whose turn it is goes on.
    // No more workers are started than there are slots: no more chunks can be under way.
    const std::unique_ptr<std::condition_variable[]> roomIn(new std::condition_variable[n]);
    std::vector<size_t> chunkIn(n, SIZE_MAX);  // the chunk made in each slot last
    std::vector<size_t> waitingIn(n, 0);       // the workers waiting for room in each slot
    size_t nextChunk = 0;
    size_t putSoFar = 0;
    size_t waitedFor = SIZE_MAX;  // the chunk this thread waits for
    bool stopped = false;         // a worker failed, or the putting did
    std::exception_ptr failure;
    // Each side wakes the other only when it waits, and after letting go of the lock.
    const auto stop = [&](std::exception_ptr e) {
        {
            std::lock_guard lock(mutex);
            if (!failure) failure = e;
            stopped = true;
        }
        madeOne.notify_all();
        for (size_t k = 0; k < n; ++k) roomIn[k].notify_all();
    };
    const auto work = [&] {
        for (;;) {
            size_t j;
            {
                std::unique_lock lock(mutex);
                if (nextChunk == count || stopped) return;
                j = nextChunk++;
                if (j >= putSoFar + n) {
                    ++waitingIn[j % n];
                    roomIn[j % n].wait(lock, [&] { return j < putSoFar + n || stopped; });
                    --waitingIn[j % n];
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
        const Threads pool = StartThreads(std::min({size_t{threads}, count, n}), work);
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
                // The slot is free for chunk j + n, whose worker may be waiting for it.
                bool awaited;
                {
                    std::lock_guard lock(mutex);
                    ++putSoFar;
                    awaited = waitingIn[j % n] > 0;
                }
                if (awaited) roomIn[j % n].notify_all();
            }
        } catch (...) {
            stop(std::current_exception());
        }
    }
    if (failure) std::rethrow_exception(failure);
}

}  // namespace vantorel
