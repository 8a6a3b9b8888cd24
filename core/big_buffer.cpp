// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/big_buffer.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace vantorel {
namespace {

// Advises the whole huge pages of [start, start + length).
void adviseHuge(const void* start, size_t length) {
#ifdef __linux__
    constexpr std::uintptr_t kHuge = 2u << 20;
    // Below 8 MB nothing is advised; from there on at least three whole huge pages fit, however
    // the start is aligned.
    if (length < 4 * kHuge) return;
    const auto first = reinterpret_cast<std::uintptr_t>(start);
    // The start is rounded up and the end down, so the advice stays inside the buffer. With start
    // 0x300000 and length 0x800000, begin is 0x400000 and end 0xA00000: three pages.
    const std::uintptr_t begin = (first + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t end = (first + length) & ~(kHuge - 1);
    if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
    (void)start;
    (void)length;
#endif
}

}  // namespace

void AdviseHugePages(std::string& buffer) { adviseHuge(buffer.data(), buffer.capacity()); }

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    // On a self-move the free below would release the very block being kept.
    if (this != &other) {
        std::free(data_);
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

ByteBuffer::~ByteBuffer() { std::free(data_); }

void ByteBuffer::reserve(size_t capacity) {
    if (capacity <= capacity_) return;
    // realloc moves what is held and leaves the rest as it comes: no zeros are written.
    void* grown = std::realloc(data_, capacity);
    // A failed realloc leaves the old block alive, and data_ is not yet overwritten, so the buffer
    // stays usable after the throw.
    if (!grown) throw std::bad_alloc();
    data_ = static_cast<char*>(grown);
    capacity_ = capacity;
    adviseHuge(data_, capacity_);
}

}  // namespace vantorel
