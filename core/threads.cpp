// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/threads.h"

#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>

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

}  // namespace vantorel
